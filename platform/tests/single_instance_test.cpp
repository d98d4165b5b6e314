/*
 * Exercises the per-name process lock against real files, environment variables and a second
 * process. A lock lives as long as the object that Acquire puts into the caller's unique_ptr, so
 * the tests end one by resetting the pointer, by leaving a scope or by killing the process that
 * has it. They compare the result code, the path of the lock file and the folder's permission bits
 * with what is expected. The tests of refused folders set up a wrong mode, owner or type before
 * calling Acquire, since that call is where the folder is judged.
 */
#include "platform/single_instance.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace vlk {
namespace {

using Result = SingleInstanceLock::Result;

class SingleInstanceTest : public ::testing::Test {
protected:
    testsupport::TestEnvironment env_;
};

TEST_F(SingleInstanceTest, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    std::unique_ptr<SingleInstanceLock> first, second;
    ASSERT_EQ(SingleInstanceLock::Acquire("VLK_FRAME_HUB Class", first), Result::Acquired);
    // Both attempts come from this one process, so a kind of lock that a process may take twice
    // would fail here.
    EXPECT_EQ(SingleInstanceLock::Acquire("VLK_FRAME_HUB Class", second), Result::AlreadyRunning);
    EXPECT_FALSE(second);
    EXPECT_EQ(SingleInstanceLock::Holder("VLK_FRAME_HUB Class"), ::getpid());
    // Another name is another lock.
    EXPECT_EQ(SingleInstanceLock::Acquire("VLK_ZEK_SERVIAL_SERVER Class", second), Result::Acquired);
    second.reset();
    first.reset();
    EXPECT_EQ(SingleInstanceLock::Holder("VLK_FRAME_HUB Class"), std::nullopt);  // the file stays, unheld
    EXPECT_EQ(SingleInstanceLock::Acquire("VLK_FRAME_HUB Class", first), Result::Acquired);

    const auto folder = env_.runtime_dir() / "vlk";
    // The space in the lock's name is written as %20 in the file's name.
    EXPECT_TRUE(std::filesystem::exists(folder / "VLK_FRAME_HUB%20Class.lock"));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // st_mode also carries the file type; the mask leaves the nine permission bits, which must
    // give everything to the owner and nothing to anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SingleInstanceTest, TheLockOfAKilledProcessIsReleased)
{
    // The child reports through this pipe after it has tried the lock, and the blocking read below
    // keeps the parent from trying first.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Stays in scope across pause, so the child holds the lock until the signal ends it.
        // Leaving by _exit keeps the child from running destructors and further tests inherited
        // from the parent.
        std::unique_ptr<SingleInstanceLock> lock;
        const char held = SingleInstanceLock::Acquire("VLK_FRAME_HUB Class", lock) == Result::Acquired ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    // With the parent's write end closed, a child that ends without writing causes end of file:
    // read returns 0 and the assertion fails instead of waiting forever.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 'y');

    std::unique_ptr<SingleInstanceLock> lock;
    EXPECT_EQ(SingleInstanceLock::Acquire("VLK_FRAME_HUB Class", lock), Result::AlreadyRunning);
    ::kill(pid, SIGKILL);
    // SIGKILL runs no destructor, so the release has to come from the end of the process itself.
    // Waiting for it makes sure that has happened before the next attempt.
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    EXPECT_EQ(SingleInstanceLock::Acquire("VLK_FRAME_HUB Class", lock), Result::Acquired);
}

TEST_F(SingleInstanceTest, ALockFolderThatOthersCouldChangeIsRefused)
{
    const auto folder = env_.runtime_dir() / "vlk";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"writable by the group", [&] { std::filesystem::create_directory(folder); ::chmod(folder.c_str(), 0770); }},
        {"a symbolic link", [&] { std::filesystem::create_directory_symlink(env_.root(), folder); }},
    };
    for (const auto& [what, spoil] : cases) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(folder);
        spoil();
        std::unique_ptr<SingleInstanceLock> lock;
        std::string error;
        EXPECT_EQ(SingleInstanceLock::Acquire("VLK_FRAME_HUB Class", lock, &error), Result::Error);
        EXPECT_FALSE(error.empty());
        // Removes the link itself, not env_.root() behind it. For a real folder that is not empty
        // it throws, so a lock file left in the group-writable one would fail the test.
        std::filesystem::remove(folder);
    }
}

// Another user can make a folder in a shared temporary folder first, never
// in this user's home.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheUsersCacheFolderServes)
{
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    testsupport::ScopedEnv tmp("TMPDIR", env_.root().string());
    // For effective user 1000 this is vlk-runtime-1000 under TMPDIR. The lock must turn up in the
    // cache folder although this one exists.
    const auto squatted = env_.root() / ("vlk-runtime-" + std::to_string(::geteuid()));
    std::filesystem::create_directory(squatted);
    ::chmod(squatted.c_str(), 0777);
    // The first case names a home that does not exist, so it can pass only through XDG_CACHE_HOME.
    struct Case {
        const char* what;
        std::string cache_home, home;
        std::filesystem::path folder;
    } cases[] = {
        {"XDG_CACHE_HOME", (env_.root() / "cache").string(), "/nonexistent", env_.root() / "cache" / "vlk"},
        {"home without a cache folder yet", "", (env_.root() / "home").string(),
         env_.root() / "home" / ".cache" / "vlk"},
    };
    // Only the home is made; .cache below it is left for Acquire to create, which the mode check
    // in the loop relies on.
    std::filesystem::create_directory(env_.root() / "home");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedEnv cache("XDG_CACHE_HOME", c.cache_home);
        testsupport::ScopedEnv home("HOME", c.home);
        std::unique_ptr<SingleInstanceLock> first, second;
        std::string error;
        ASSERT_EQ(SingleInstanceLock::Acquire("VLK_FRAME_HUB Class", first, &error), Result::Acquired) << error;
        EXPECT_EQ(SingleInstanceLock::Acquire("VLK_FRAME_HUB Class", second), Result::AlreadyRunning);
        EXPECT_TRUE(std::filesystem::exists(c.folder / "VLK_FRAME_HUB%20Class.lock"));
        struct stat st {};
        ASSERT_EQ(::stat(c.folder.parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "a cache folder made anew is private";
    }
}

TEST_F(SingleInstanceTest, ALockFolderThatAnotherUserMadeIsReportedNotUsed)
{
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    testsupport::ScopedEnv cache("XDG_CACHE_HOME", (env_.root() / "cache").string());
    const auto folder = env_.root() / "cache" / "vlk";
    std::filesystem::create_directories(folder);
    // Root can give the folder away; anyone else opens it to all, as a planted one would be.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    else
        ::chmod(folder.c_str(), 0777);
    std::unique_ptr<SingleInstanceLock> lock;
    std::string error;
    EXPECT_EQ(SingleInstanceLock::Acquire("VLK_FRAME_HUB Class", lock, &error), Result::Error);
    // Compared as a whole, so new wording of the message needs a change here too.
    EXPECT_EQ(error, folder.string() + " is not a private folder of this user");
    EXPECT_FALSE(std::filesystem::exists(folder / "VLK_FRAME_HUB%20Class.lock"));
}

}  // namespace
}  // namespace vlk
