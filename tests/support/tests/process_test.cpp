/*
 * Tests the two ways to run a program: Run, which takes it from start to end in one call, and
 * ChildProcess, which holds one that is still running. Both give the exit code as the status, or
 * 128 plus the signal's number, so SIGKILL (9) reads as 137. The tests that need a child to
 * outlast a check use "sleep 60" and end it early by a signal, a bound or the destructor.
 */
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace testsupport {
namespace {

TEST(Run, ReportsStatusOutputAndError)
{
    // With cat, writing all the input before reading any output would block both sides on full
    // pipes. With true, the reader is gone before the input is through, which must not change the
    // status 0.
    const std::string big(1 << 20, 'z');  // larger than any pipe buffer in both directions
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        std::vector<std::string> env;
        std::string input;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"exit code and both streams", {"sh", "-c", "echo out; echo err >&2; exit 3"}, {}, "", 3, "out\n", "err\n"},
        {"stdin passed through", {"cat"}, {}, big, 0, big, ""},
        {"child ignores its stdin", {"true"}, {}, big, 0, "", ""},
        {"killed by a signal", {"sh", "-c", "kill -TERM $$"}, {}, "", 128 + SIGTERM, "", ""},
        {"missing program", {"/nonexistent/program"}, {}, "", 127, "", ""},
        {"extra environment replaces", {"sh", "-c", "printf %s \"$HOME\""}, {"HOME=/elsewhere"}, "", 0, "/elsewhere",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = testsupport::Run(c.argv, c.env, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.size(), c.out.size());
        // Compared as a bool, so that a mismatch does not print a megabyte of text; the size check
        // above still gives a number.
        EXPECT_TRUE(r.out == c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Run, KillsAProgramThatOutlivesTheBound)
{
    const RunResult r = testsupport::Run({"sleep", "60"}, {}, {}, std::chrono::milliseconds(50));
    EXPECT_EQ(r.status, 128 + SIGKILL);
}

TEST(ChildProcess, SignalledChildReportsItsSignalAndIsReaped)
{
    ChildProcess child({"sleep", "60"});
    EXPECT_TRUE(child.Running());
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(std::chrono::seconds(20)), 128 + SIGTERM);
    EXPECT_FALSE(child.Running());
    // waitpid would give 0 for a child still running and its pid for one not yet reaped; -1 with
    // ECHILD means Wait has already collected it.
    EXPECT_EQ(::waitpid(child.pid(), nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ChildProcess, WaitTimesOutOnARunningChild)
{
    ChildProcess child({"sleep", "60"});
    // An empty result means the time ran out; the child is left running, and ending it falls to
    // the destructor.
    EXPECT_EQ(child.Wait(std::chrono::milliseconds(20)), std::nullopt);
    EXPECT_TRUE(child.Running());
}

TEST(ChildProcess, SendsOutputToTheGivenFilesWithExtraEnvironment)
{
    TempDir dir;
    ChildProcess child({"sh", "-c", "echo \"$VLK_PROBE\"; echo fault >&2; exit 5"}, {"VLK_PROBE=seen"},
                       dir.path() / "out", dir.path() / "err");
    EXPECT_EQ(child.Wait(std::chrono::seconds(20)), 5);
    EXPECT_EQ(ReadFile(dir.path() / "out"), "seen\n");
    EXPECT_EQ(ReadFile(dir.path() / "err"), "fault\n");
}

TEST(ChildProcess, DestructorKillsAndReapsARunningChild)
{
    pid_t pid;
    {
        ChildProcess child({"sleep", "60"});
        pid = child.pid();
        ASSERT_TRUE(child.Running());
    }
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(WaitUntil, ReturnsTheTruthOfTheCondition)
{
    int calls = 0;
    // False twice, then true: exactly 3 calls show that polling stops at the first success.
    EXPECT_TRUE(WaitUntil([&] { return ++calls == 3; }));
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(WaitUntil([] { return false; }, std::chrono::milliseconds(20)));
}

}  // namespace
}  // namespace testsupport
