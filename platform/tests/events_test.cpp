/*
 * Checks two kinds of event: NamedEvent, which processes share by name through a POSIX semaphore,
 * and Event, which threads share within one process. The named tests follow an event through its
 * life: how its name is formed, who may open it, who removes it on closing, and how RemoveStale
 * clears away what ended creators left. Several of them fork a child to play the other process,
 * and look at the files in /dev/shm to see what is left. The fixture hands out names and unlinks
 * them after each test.
 */
#include "platform/events.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

namespace vlk {
namespace {

using namespace std::chrono_literals;

// Names unique to this test process, removed again at the end.
class NamedEventTest : public ::testing::Test {
protected:
    // Remembers each name it hands out for TearDown. The process id keeps test runs that go on
    // side by side apart.
    std::string Name(const std::string& stem)
    {
        names_.push_back(stem + "-" + std::to_string(::getpid()));
        return names_.back();
    }
    // glibc keeps the semaphore "/x" in the file /dev/shm/sem.x, so the leading slash is dropped:
    // "/vlk-1000-hub" becomes /dev/shm/sem.vlk-1000-hub.
    static std::string File(const std::string& name)
    {
        return "/dev/shm/sem." + NamedEvent::SystemName(name).substr(1);
    }
    void TearDown() override
    {
        // Some tests have removed their names by now, so Unlink has to put up with a name that
        // does not exist.
        for (const auto& n : names_)
            NamedEvent::Unlink(n);
    }
    std::vector<std::string> names_;
};

TEST(NamedEventName, IsSanitisedPerUserAndCapped)
{
    const std::string prefix = "/vlk-" + std::to_string(::geteuid()) + "-";
    // An escaped byte becomes % and two upper-case hex digits. The escape works on bytes, so the
    // two-byte UTF-8 letter gives %C3%A4, and % itself turns into %25, which keeps "a%2Fb" and
    // "a/b" apart.
    const std::pair<std::string, std::string> cases[] = {
        {"hub", "hub"},
        {"{6B29FC40-CA47-1067-B31D-00DD010662DA}", "{6B29FC40-CA47-1067-B31D-00DD010662DA}"},
        {"a/b", "a%2Fb"},
        {"a b%", "a%20b%25"},
        {"..", ".."},
        {"\xc3\xa4\n", "%C3%A4%0A"},
        {"", ""},
    };
    for (const auto& [name, tail] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NamedEvent::SystemName(name), prefix + tail);
    }
    // Long names stay short enough for the system and stay apart.
    std::set<std::string> seen;
    const std::string long_a(300, 'a');
    // Three names that differ only after 300 equal characters, one whose 1000 slashes would triple
    // in length when escaped, and one that is a prefix of the first. A plain cut would make the
    // first three equal.
    for (const std::string& name :
         {long_a, long_a + "b", long_a + "c", std::string(1000, '/'), long_a.substr(0, 190)}) {
        const std::string system = NamedEvent::SystemName(name);
        EXPECT_LE(system.size(), 201u);
        // The search starts at 1 to pass over the leading slash; a second one would not be a valid
        // semaphore name.
        EXPECT_EQ(system.find('/', 1), std::string::npos);
        EXPECT_TRUE(seen.insert(system).second) << system;
    }
}

TEST_F(NamedEventTest, AutoResetCoalescesSetsAndWaitConsumes)
{
    std::string error;
    auto event = NamedEvent::CreateOrOpen(Name("auto"), &error);
    ASSERT_TRUE(event) << error;
    EXPECT_FALSE(event->WaitFor(0ms));
    // Two sets with no wait between them count as one: the next wait takes it, and the one after
    // runs into its timeout.
    event->Set();
    event->Set();
    EXPECT_TRUE(event->WaitFor(0ms));
    EXPECT_FALSE(event->WaitFor(10ms));
    event->Set();
    event->Wait();
    EXPECT_FALSE(event->WaitFor(0ms));

    // The mode of the file matters because an event that others may write to is refused when it is
    // opened again.
    struct stat st {};
    ASSERT_EQ(::stat(File(event->name()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NamedEventTest, TwoProcessesSignalEachOtherByName)
{
    // Named before the fork, so that both processes hold the same two names.
    const std::string ping = Name("ping"), pong = Name("pong");
    auto ping_event = NamedEvent::CreateOrOpen(ping);
    auto pong_event = NamedEvent::CreateOrOpen(pong);
    ASSERT_TRUE(ping_event && pong_event);

    // The child leaves through _exit on every path; returning would run TearDown and the rest of
    // the test program a second time. Status 2 means an event could not be opened, 1 that a ping
    // did not come.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child opens the existing events by name, as a server does.
        auto in = NamedEvent::CreateOrOpen(ping);
        auto out = NamedEvent::CreateOrOpen(pong);
        if (!in || !out)
            ::_exit(2);
        for (int round = 0; round < 50; ++round) {
            if (!in->WaitFor(20s))
                ::_exit(1);
            out->Set();
        }
        ::_exit(0);
    }
    // The parent sets ping again only after the pong of the round before, so no two sets can merge
    // and each of the 50 is answered once.
    for (int round = 0; round < 50; ++round) {
        ping_event->Set();
        ASSERT_TRUE(pong_event->WaitFor(20s)) << "round " << round;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(NamedEventTest, AWaitingThreadWakesOnSet)
{
    auto event = NamedEvent::CreateOrOpen(Name("thread"));
    // A second handle to the same name, so that the wake-up has to pass through the shared
    // semaphore and not through one object.
    auto same = NamedEvent::CreateOrOpen(event->name());
    ASSERT_TRUE(event && same);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event->Wait();
        woke = true;
    });
    // It does not matter whether the thread waits yet: a set that comes first stays pending until
    // the wait takes it.
    same->Set();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return woke.load(); }));
    waiter.join();
}

TEST_F(NamedEventTest, RefusesAnExistingEventThatIsNotPrivateToThisUser)
{
    struct Case {
        const char* what;
        bool needs_root;
        std::function<void(const std::string& file)> spoil;
    } cases[] = {
        {"writable by others", false, [](const std::string& f) { ::chmod(f.c_str(), 0666); }},
        {"writable by the group", false, [](const std::string& f) { ::chmod(f.c_str(), 0620); }},
        {"owned by another user", true, [](const std::string& f) { ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0); }},
        {"a symbolic link", false,
         [](const std::string& f) {
             ::unlink(f.c_str());
             // The file was unlinked first because symlink does not replace an existing one.
             ASSERT_EQ(::symlink("/dev/null", f.c_str()), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root can give a file to another user, so this case is passed over otherwise.
        if (c.needs_root && ::geteuid() != 0)
            continue;
        // The element's address less the start of the array is its index, 0 to 3, which gives each
        // case a fresh name. This works only while c is a reference into the array.
        const std::string name = Name(std::string("spoilt") + std::to_string(&c - cases));
        auto original = NamedEvent::CreateOrOpen(name);
        ASSERT_TRUE(original);
        c.spoil(File(name));
        std::string error;
        EXPECT_EQ(NamedEvent::CreateOrOpen(name, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(NamedEventTest, UnlinkLeavesOpenHandlesAliveAndTheNameFresh)
{
    const std::string name = Name("unlink");
    auto old_event = NamedEvent::CreateOrOpen(name);
    ASSERT_TRUE(old_event);
    // Only the name goes. old_event keeps its semaphore, and the next CreateOrOpen makes a second
    // one that the first one's sets do not reach.
    NamedEvent::Unlink(name);
    auto fresh = NamedEvent::CreateOrOpen(name);
    ASSERT_TRUE(fresh);
    old_event->Set();
    EXPECT_TRUE(old_event->WaitFor(0ms));
    EXPECT_FALSE(fresh->WaitFor(0ms));
}

bool Exists(const std::string& file)
{
    // lstat does not follow links, so a symbolic link counts as present even when its target is
    // missing.
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0;
}

TEST_F(NamedEventTest, TheCreatorRemovesTheNameWhenItClosesAnOpenerLeavesIt)
{
    const std::string name = Name("owned");
    auto creator = NamedEvent::CreateOrOpen(name);
    auto opener = NamedEvent::CreateOrOpen(name);
    ASSERT_TRUE(creator && opener);
    EXPECT_TRUE(creator->created());
    EXPECT_FALSE(opener->created());
    opener.reset();
    EXPECT_TRUE(Exists(File(name)));
    creator.reset();
    EXPECT_FALSE(Exists(File(name)));

    // A name made anew by another since is not the creator's to remove.
    auto first = NamedEvent::CreateOrOpen(name);
    NamedEvent::Unlink(name);
    // The name now leads to the event of second. When first closes it has to see that this is not
    // the one it made, and not simply unlink by name.
    auto second = NamedEvent::CreateOrOpen(name);
    ASSERT_TRUE(second && second->created());
    first.reset();
    EXPECT_TRUE(Exists(File(name)));
}

TEST_F(NamedEventTest, CreateNewRefusesANameThatExists)
{
    const std::string name = Name("new");
    auto planted = NamedEvent::CreateOrOpen(name);
    ASSERT_TRUE(planted);
    std::string error;
    EXPECT_EQ(NamedEvent::CreateNew(name, &error), nullptr);
    EXPECT_NE(error.find("File exists"), std::string::npos) << error;
    // planted created the name, so closing it also removes it, and CreateNew finds the way clear.
    planted.reset();
    auto fresh = NamedEvent::CreateNew(name);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->created());
}

// A semaphore of this user made without this layer, with a record line of one's choice.
void PlainSemaphore(const std::string& name, const std::string& record)
{
    // O_EXCL makes this fail if the name already exists, so the record below goes into a new file
    // and not into somebody's live event.
    sem_t* sem = ::sem_open(NamedEvent::SystemName(name).c_str(), O_CREAT | O_EXCL, 0600, 0);
    ASSERT_NE(sem, SEM_FAILED);
    ::sem_close(sem);
    if (record.empty())
        return;
    const int fd = ::open(("/dev/shm/sem." + NamedEvent::SystemName(name).substr(1)).c_str(), O_WRONLY);
    // The record is written directly behind the sem_t, which leaves the semaphore itself
    // untouched.
    ASSERT_EQ(::pwrite(fd, record.data(), record.size(), sizeof(sem_t)), static_cast<ssize_t>(record.size()));
    ::close(fd);
}

TEST_F(NamedEventTest, AStartRemovesOnlyTheEventsWhoseCreatorHasEnded)
{
    const std::string killed = Name("killed-creator");
    const std::string reused = Name("pid-used-again");
    const std::string living = Name("living-creator");
    const std::string unrecorded = Name("no-record");
    // A creator that ends without closing, as a killed client does.
    const pid_t child = ::fork();
    // The temporary that CreateNew returns would be destroyed at the end of this statement, but
    // _exit never comes back to reach that point. So no destructor runs and the name stays, as
    // after a kill.
    if (child == 0)
        ::_exit(NamedEvent::CreateNew(killed) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // This process's id with another start time: a creator whose id came round again.
    PlainSemaphore(reused, "vlk-creator " + std::to_string(::getpid()) + " 1\n");
    // Without a record there is no creator to ask after, so the sweep has to leave the file alone.
    PlainSemaphore(unrecorded, "");
    auto mine = NamedEvent::CreateNew(living);
    ASSERT_TRUE(mine);

    // Another program's start may sweep the same names at the same time, so
    // what this sweep counts is no measure; what is left is.
    NamedEvent::RemoveStale();
    EXPECT_FALSE(Exists(File(killed)));
    EXPECT_FALSE(Exists(File(reused)));
    EXPECT_TRUE(Exists(File(living)));
    EXPECT_TRUE(Exists(File(unrecorded)));
    // The living event must still work, not merely still have its file.
    mine->Set();
    EXPECT_TRUE(mine->WaitFor(0ms));
}

// A killed creator whose parent has not reaped it yet (a hub killed under
// the bus daemon stays a zombie for seconds) has ended all the same.
TEST_F(NamedEventTest, ACreatorThatIsAZombieHasEnded)
{
    const std::string zombie = Name("zombie-creator");
    // The child reports through this pipe once it has tried to create its event, so that the kill
    // cannot come too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        auto event = NamedEvent::CreateNew(zombie);
        if (::write(ready[1], event ? "1" : "0", 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    // The parent has closed its own write end, so a child that dies without writing gives end of
    // file here, a result of 0, and not an endless wait.
    char made = 0;
    ASSERT_EQ(::read(ready[0], &made, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(made, '1');
    ::kill(child, SIGKILL);
    siginfo_t info{};
    // Waits for the end without reaping: the child stays a zombie meanwhile.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);

    // The child's process id is still taken at this point, so a sweep that only asked whether the
    // id exists would count the creator as living.
    NamedEvent::RemoveStale();
    EXPECT_FALSE(Exists(File(zombie)));
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
}

// A creator may be killed at any moment of making its event; whatever it
// leaves under the event's name, the next sweep can tell its creator gone.
TEST_F(NamedEventTest, ACreatorKilledWhileCreatingLeavesNothingTheSweepCannotTake)
{
    const std::string stem = Name("killed-while-creating");
    // The child creates events until it is killed, so each round's kill lands at some chance point
    // of the work.
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int i = 0;; ++i)
                NamedEvent::CreateNew(stem + "-" + std::to_string(i)).release();  // kept, as a kill keeps it
        }
        // The first event shows that the child has reached its loop; a kill before that would test
        // nothing.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Exists(File(stem + "-0")); }));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        NamedEvent::RemoveStale();
        // Looks for the stem anywhere in a file name, so a half-made file under some other prefix
        // would be found too.
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
            EXPECT_EQ(entry.path().filename().string().find(NamedEvent::SystemName(stem).substr(1)),
                      std::string::npos)
                << entry.path() << " in round " << round;
    }
}

TEST(Event, ResetModes)
{
    Event automatic(Event::Mode::AutoReset);
    EXPECT_FALSE(automatic.WaitFor(0ms));
    automatic.Set();
    automatic.Set();
    EXPECT_TRUE(automatic.WaitFor(0ms));
    EXPECT_FALSE(automatic.WaitFor(0ms));

    // The second argument starts the event set. Three waits in a row succeed because a
    // manual-reset event is not used up by waiting; it takes Reset to clear it.
    Event manual(Event::Mode::ManualReset, true);
    EXPECT_TRUE(manual.WaitFor(0ms));
    manual.Wait();
    EXPECT_TRUE(manual.WaitFor(0ms));
    manual.Reset();
    EXPECT_FALSE(manual.WaitFor(5ms));
}

TEST(Event, ManualResetReleasesEveryWaiterAndAutoResetOnePerSet)
{
    for (const auto mode : {Event::Mode::ManualReset, Event::Mode::AutoReset}) {
        SCOPED_TRACE(mode == Event::Mode::AutoReset ? "auto" : "manual");
        Event event(mode);
        std::atomic<int> woke{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                event.Wait();
                ++woke;
            });
        // One set has to free all three waiters in manual mode; in automatic mode each set frees
        // one, so it takes three.
        const int sets = mode == Event::Mode::ManualReset ? 1 : 3;
        for (int i = 0; i < sets; ++i) {
            // Read before Set, since a waiter may wake before the next line runs. Waiting for the
            // count to rise also keeps two sets from merging into one, which would leave a waiter
            // asleep and the join below hanging.
            const int before = woke;
            event.Set();
            // Auto-reset: each Set releases one more waiter, none is lost.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return woke > before; }));
        }
        // In manual mode the loop is content with the first waiter to wake; the others are awaited
        // here.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return woke == 3; }));
        for (auto& t : waiters)
            t.join();
    }
}

}  // namespace
}  // namespace vlk
