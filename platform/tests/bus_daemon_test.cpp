// The bus daemon's calls and the watch of one name, on a private bus.
#include "platform/bus_daemon.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <fstream>
#include <mutex>
#include <vector>

#include "platform/bus_callers.h"
#include "platform/dbus_activation.h"
#include "testsupport/testsupport.h"

namespace vlk {
namespace {

using namespace std::chrono_literals;

// Members are built in the order they are declared and destroyed in reverse, and the fixture
// depends on it: the environment first, then the probe's variable, then the bus, then a connection
// to it, and last the BusDaemon that works through that connection. Moving a member up would let
// it use something that does not exist yet.
class BusDaemonTest : public ::testing::Test {
protected:
    // The probe takes this name when the bus starts it.
    const std::string probe_name_ = "VLK_Test.Probe" + std::to_string(::getpid());
    testsupport::TestEnvironment env_;
    testsupport::ScopedEnv probe_env_{"VLK_PROBE_BUS_NAME", probe_name_};
    // Built after probe_env_, so that the variable is already set when the bus comes up and can
    // pass down to the programs it starts.
    testsupport::PrivateBus bus_{env_.service_dir()};
    std::unique_ptr<sdbus::IConnection> connection_ = sdbus::createSessionBusConnection();
    BusDaemon daemon_{*connection_};

    // A service file of the test's own: Exec= as given.
    void WriteService(const std::string& name, const std::string& exec)
    {
        std::filesystem::create_directories(env_.service_dir());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the caller goes on.
        std::ofstream(env_.service_dir() / (name + ".service"))
            << "[D-BUS Service]\nName=" << name << "\nExec=" << exec << "\n";
    }

    // Ends whichever process owns the name and waits until the bus has seen it go, so that a
    // started program does not outlive its test. Without an owner no signal is sent and the wait
    // is met at once.
    void EndOwnerOf(const std::string& name)
    {
        if (const auto pid = bus_.NameOwnerPid(name))
            ::kill(*pid, SIGTERM);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !bus_.NameHasOwner(name); }));
    }
};

TEST_F(BusDaemonTest, TellsTheOwnerOfANameThatIsTakenAndNoneOfOneThatIsNot)
{
    const std::string present = "VLK_Test.Present";
    // A second connection, so that the owner's unique name differs from that of the connection
    // daemon_ asks through. Both belong to this process, which is why the owner's pid must equal
    // getpid().
    auto owner = sdbus::createSessionBusConnection();
    owner->requestName(present);

    EXPECT_EQ(daemon_.NameHasOwner(present), true);
    EXPECT_EQ(daemon_.OwnerPid(present), ::getpid());
    EXPECT_EQ(daemon_.NameOwner(present), owner->getUniqueName());

    std::string error;
    EXPECT_EQ(daemon_.NameHasOwner("VLK_Test.Absent", &error), false);
    EXPECT_EQ(error, "") << "no owner is an answer, not a failure";
    // NameHasOwner had to leave the string empty, so the text found in it now comes from OwnerPid
    // alone.
    EXPECT_EQ(daemon_.OwnerPid("VLK_Test.Absent", &error), std::nullopt);
    EXPECT_NE(error.find("NameHasNoOwner"), std::string::npos) << error;
    // The text before the first colon is the D-Bus error name, the part that BusErrorKindOf sorts.
    // Without a colon, find gives npos and substr takes the whole text.
    EXPECT_EQ(BusErrorKindOf(error.substr(0, error.find(':'))), BusErrorKind::NameHasNoOwner);
    EXPECT_EQ(daemon_.NameOwner("VLK_Test.Absent"), std::nullopt);
}

TEST_F(BusDaemonTest, StartsAnActivatableNameOnceAndFindsItRunningThen)
{
    ASSERT_TRUE(WriteActivationFile(probe_name_, testsupport::BuildBin() / "platform-activation-probe"));
    // An explicit reload, so that the steps below do not depend on when the bus notices the new
    // file by itself.
    ASSERT_TRUE(daemon_.ReloadConfig());
    const auto names = daemon_.ActivatableNames();
    ASSERT_TRUE(names);
    EXPECT_NE(std::find(names->begin(), names->end(), probe_name_), names->end());

    std::string error;
    // The 20 seconds are a ceiling for a slow machine, not a pause; the call returns as soon as
    // the start is settled.
    EXPECT_EQ(daemon_.StartByName(probe_name_, BusDaemon::Clock::now() + 20s, &error), StartResult::Started)
        << error;
    EXPECT_TRUE(bus_.NameHasOwner(probe_name_)) << "started means it owns its name when the call returns";
    // The probe still runs from the first start, so the same call has to report that instead of a
    // second start.
    EXPECT_EQ(daemon_.StartByName(probe_name_, BusDaemon::Clock::now() + 20s), StartResult::AlreadyRunning);
    EndOwnerOf(probe_name_);
}

TEST_F(BusDaemonTest, NamesWhyANameCouldNotBeStarted)
{
    // /bin/false exits with a failure status without ever taking the name, so this start fails
    // long before its deadline. The other case has no service file at all.
    WriteService("VLK_Test.EndsAtOnce", "/bin/false");
    struct Case {
        const char* name;
        StartResult expected;
        BusErrorKind error_kind;
    } const cases[] = {
        {"VLK_Test.NotActivatable", StartResult::NotActivatable, BusErrorKind::ServiceUnknown},
        {"VLK_Test.EndsAtOnce", StartResult::Failed, BusErrorKind::SpawnFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(daemon_.StartByName(c.name, BusDaemon::Clock::now() + 20s, &error), c.expected);
        EXPECT_EQ(BusErrorKindOf(error.substr(0, error.find(':'))), c.error_kind) << error;
        EXPECT_FALSE(Runs(c.expected));
    }
}

TEST_F(BusDaemonTest, AStartThatDoesNotTakeTheNameEndsAtTheDeadline)
{
    // A program that starts but never takes its name; it writes its process
    // id, so that the test ends it.
    const auto script = env_.root() / "linger";
    const auto pid_file = env_.root() / "linger.pid";
    // $$ is the shell's process id, and exec keeps it when sleep replaces the shell, so the number
    // in the file is that of the process to end. The 60 seconds bound its life should the test
    // stop before the kill.
    std::ofstream(script) << "#!/bin/sh\necho $$ > '" << pid_file.string() << "'\nexec sleep 60\n";
    // The bus executes the script itself, so its owner needs the execute bit.
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    WriteService("VLK_Test.Lingers", script.string());

    std::string error;
    EXPECT_EQ(daemon_.StartByName("VLK_Test.Lingers", BusDaemon::Clock::now() + 300ms, &error),
              StartResult::TimedOut)
        << error;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(daemon_.StartByName("VLK_Test.Lingers", BusDaemon::Clock::now() - 1ms), StartResult::TimedOut)
        << "a deadline that has passed asks nothing";

    // The start can time out before the shell has written its file. A file that merely exists may
    // still be empty, and std::stoi would throw on that; the closing newline shows that the whole
    // number is there.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return std::filesystem::exists(pid_file) && testsupport::ReadFile(pid_file).ends_with('\n');
    }));
    ::kill(std::stoi(testsupport::ReadFile(pid_file)), SIGTERM);
}

TEST_F(BusDaemonTest, AWatchSeesItsNameComeAndGoAndNoOtherName)
{
    std::mutex mutex;
    std::vector<NameWatch::Change> changes;  // guarded by mutex
    // The watch has a connection of its own, whose event loop runs on another thread; hence the
    // mutex around changes.
    auto watching = sdbus::createSessionBusConnection();
    std::string error;
    auto watch = NameWatch::Create(
        *watching, "VLK_Test.Watched",
        [&](const NameWatch::Change& change) {
            std::lock_guard lock(mutex);
            changes.push_back(change);
        },
        &error);
    ASSERT_TRUE(watch) << error;
    watching->enterEventLoopAsync();

    // The other name comes and goes before the watched one is touched. A change of it that got
    // through would therefore already be in the list when the two expected ones arrive, and the
    // size check would see it.
    auto other = sdbus::createSessionBusConnection();
    other->requestName("VLK_Test.Other");
    other->releaseName("VLK_Test.Other");
    auto owner = sdbus::createSessionBusConnection();
    const std::string unique = owner->getUniqueName();
    owner->requestName("VLK_Test.Watched");
    // Closing the connection makes the bus release its name, which gives the second change, the
    // one with an empty new owner.
    owner.reset();

    EXPECT_TRUE(testsupport::WaitUntil([&] {
        std::lock_guard lock(mutex);
        return changes.size() >= 2;
    }));
    // Once the loop has ended nothing adds to changes any more, so it is read below without the
    // lock.
    watching->leaveEventLoop();
    ASSERT_EQ(changes.size(), 2u) << "the other name's changes reached the watch";
    EXPECT_EQ(changes[0].name, "VLK_Test.Watched");
    EXPECT_EQ(changes[0].old_owner, "");
    EXPECT_EQ(changes[0].new_owner, unique);
    EXPECT_EQ(changes[1].name, "VLK_Test.Watched");
    EXPECT_EQ(changes[1].old_owner, unique);
    EXPECT_EQ(changes[1].new_owner, "");
}

TEST_F(BusDaemonTest, AWatchRefusesTextThatIsNoBusNameAndAnEmptyHandler)
{
    // An empty name, one whose quote would close a value in a match rule and append another, one
    // with a space, and one of 256 characters where D-Bus allows 255.
    const std::string names[] = {"", "VLK_Test.A',arg0='VLK_Test.B", "VLK Test.Space", std::string(256, 'a')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_EQ(NameWatch::Create(*connection_, name, [](const NameWatch::Change&) {}, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // The name is a valid one here, so the empty handler is the only reason left for refusing.
    EXPECT_EQ(NameWatch::Create(*connection_, "VLK_Test.NoHandler", {}, &error), nullptr) << "it would throw when told";
    EXPECT_FALSE(error.empty());
}

TEST_F(BusDaemonTest, TheCallerTrackerHearsOfItsCallersLeavingAndOfNoOtherConnection)
{
    auto serving = sdbus::createSessionBusConnection();
    serving->requestName("VLK_Test.Tracker");
    std::mutex mutex;
    std::vector<std::string> gone;            // guarded by mutex
    std::vector<std::optional<BusCaller>> callers;  // guarded by mutex
    BusCallerTracker tracker(*serving, [&](const std::string& name) {
        std::lock_guard lock(mutex);
        gone.push_back(name);
    });
    auto object = sdbus::createObject(*serving, "/tracker");
    // This runs on serving's event loop thread. The inner block gives the mutex back before the
    // reply goes out, so the lock is not held while sending.
    object->registerMethod("vlk.Test", "Who", "", "", [&](sdbus::MethodCall call) {
        {
            std::lock_guard lock(mutex);
            callers.push_back(tracker.CallerOf(call));
        }
        call.createReply().send();
    });
    object->finishRegistration();
    serving->enterEventLoopAsync();
    // callMethod blocks until the reply is there, so the tracker has seen the caller by the time
    // this returns.
    const auto call_from = [](sdbus::IConnection& connection) {
        auto proxy = sdbus::createProxy(connection, "VLK_Test.Tracker", "/tracker");
        proxy->callMethod("Who").onInterface("vlk.Test");
    };

    auto first = sdbus::createSessionBusConnection();
    auto second = sdbus::createSessionBusConnection();
    // Both names are taken now because the connections are gone by the time they are compared.
    const std::string first_name = first->getUniqueName();
    const std::string second_name = second->getUniqueName();
    call_from(*first);
    call_from(*first);  // known already: no second watch
    call_from(*second);
    // The order of leaving is the order that gone must show. The uninvolved connection closes
    // between the two, so a report of it would land ahead of second's and spoil the comparison.
    first.reset();
    sdbus::createSessionBusConnection().reset();  // never called: not the tracker's business
    second.reset();

    EXPECT_TRUE(testsupport::WaitUntil([&] {
        std::lock_guard lock(mutex);
        return gone.size() >= 2;
    }));
    serving->leaveEventLoop();
    EXPECT_EQ(gone, (std::vector<std::string>{first_name, second_name}));
    // Three calls from two connections: entries 0 and 1 come from first, entry 2 from second.
    ASSERT_EQ(callers.size(), 3u);
    for (const auto& caller : callers) {
        ASSERT_TRUE(caller);
        EXPECT_EQ(caller->pid, ::getpid());
    }
    EXPECT_EQ(callers[0]->bus_name, first_name);
    EXPECT_EQ(callers[2]->bus_name, second_name);
}

TEST(BusErrorKind, SortsTheDaemonsAndTheLibrarysErrorsFromTheServers)
{
    // Three different names for a missing answer fall into one kind, NoReply. The last entry has
    // DBusX where the bus's own prefix has DBus and a dot, so a prefix compared without that dot
    // would sort it wrongly.
    const std::pair<const char*, BusErrorKind> cases[] = {
        {"org.freedesktop.DBus.Error.ServiceUnknown", BusErrorKind::ServiceUnknown},
        {"org.freedesktop.DBus.Error.Spawn.ChildExited", BusErrorKind::SpawnFailed},
        {"org.freedesktop.DBus.Error.NoReply", BusErrorKind::NoReply},
        {"org.freedesktop.DBus.Error.Timeout", BusErrorKind::NoReply},
        {"System.Error.ETIMEDOUT", BusErrorKind::NoReply},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", BusErrorKind::NameHasNoOwner},
        {"org.freedesktop.DBus.Error.AccessDenied", BusErrorKind::OtherBusError},
        {"System.Error.ECONNRESET", BusErrorKind::OtherBusError},
        {"VLK.Error.Refused", BusErrorKind::ServerError},
        {"org.freedesktop.DBusX.Error.NoReply", BusErrorKind::ServerError},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(BusErrorKindOf(name), kind) << name;
}

}  // namespace
}  // namespace vlk
