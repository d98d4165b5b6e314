// The framehub program on a private bus: registration and activation, the
// end after the last client of an activated hub, the single-instance rule,
// the caller check between processes, and the clean-up after a client
// process was killed.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <signal.h>

#include <fstream>

#include "dbus/bus_frame.h"
#include "dbus/clients.h"
#include "platform/bus_callers.h"
#include "platform/dbus_activation.h"
#include "platform/events.h"
#include "scripted_line_server.h"
#include "testsupport/testsupport.h"

namespace framehub_test {
namespace {

// Runs the built framehub program as a process of its own and talks to it over a private bus, as
// real clients do. Hubs come up in two ways: by activation, after RegisterHub has written the
// service files and a first call needs the name, or by hand as a child process. What a hub did is
// read from its replies, exit status, error output and the ownership of its two bus names. The
// probe program supplies a second process with its own connection. Since processes start and end
// in their own time, the tests poll with a bound instead of expecting a state at once.
constexpr const char* kHubName = vlkbus::kHubName;
constexpr const char* kConfigName = vlkbus::kHubConfigName;
using HubProxy = vlkbus::HubClient;
using ConfigProxy = vlkbus::HubConfigClient;

// Members are built in order: the environment first, because the bus needs its service folder, and
// the connection last, because it must reach the bus just started.
class HubProcessTest : public ::testing::Test {
protected:
    HubProcessTest() : bus_(env_.service_dir())
    {
        connection_ = sdbus::createSessionBusConnection();
        // The first call to an activated hub also waits for the program to start, so the bound is
        // generous.
        connection_->setMethodCallTimeout(std::chrono::seconds(30));
    }

    std::string Hub() const { return (testsupport::BuildBin() / "framehub").string(); }
    std::string Probe() const { return (testsupport::BuildBin() / "framehub_probe").string(); }

    void RegisterHub()
    {
        // The program writes its activation files and exits. No hub runs after this; the first
        // call to its name starts one.
        const auto result = testsupport::Run({Hub(), "/REGSERVER"});
        ASSERT_EQ(result.status, 0) << result.err;
    }

    bool HubGone() const
    {
        // Both names must be free, as the hub holds two. The wait is bounded and gives false when
        // a name stays.
        return testsupport::WaitUntil([&] { return !bus_.NameHasOwner(kHubName) && !bus_.NameHasOwner(kConfigName); });
    }

    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_;
    std::unique_ptr<sdbus::IConnection> connection_;
};

TEST_F(HubProcessTest, RegistrationWritesAndRemovesBothActivationFiles)
{
    RegisterHub();
    for (const char* name : {kHubName, kConfigName}) {
        SCOPED_TRACE(name);
        const std::string file = testsupport::ReadFile(env_.service_dir() / (std::string(name) + ".service"));
        EXPECT_NE(file.find(std::string("Name=") + name), std::string::npos);
        // The activation command carries -Embedding, which the starts by hand in these tests leave
        // out. Activated hubs end with their last client, while those started by hand stay.
        EXPECT_NE(file.find("-Embedding"), std::string::npos);
    }
    const auto result = testsupport::Run({Hub(), "/UNREGSERVER"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(std::filesystem::exists(env_.service_dir() / (std::string(kHubName) + ".service")));
    EXPECT_FALSE(std::filesystem::exists(env_.service_dir() / (std::string(kConfigName) + ".service")));

    // A data folder below a regular file: the files cannot be removed.
    const auto blocker = env_.root() / "not-a-folder";
    std::ofstream(blocker) << "x";
    // A path below a regular file fails whatever the user's rights, even for root, which a
    // write-protected folder would not ensure. The variable is set for this one run only.
    const auto failed = testsupport::Run({Hub(), "/UNREGSERVER"}, {"XDG_DATA_HOME=" + blocker.string()});
    EXPECT_NE(failed.status, 0);
    EXPECT_NE(failed.err.find("Could not remove frame hub completely!"), std::string::npos) << failed.err;
}

TEST_F(HubProcessTest, AnActivatedHubEndsAfterItsLastClientLeaves)
{
    RegisterHub();
    HubProxy hub(*connection_);
    // Nothing is running yet: this call makes the bus start the hub.
    ASSERT_TRUE(hub.CDNewClient(1, "client"));
    ASSERT_TRUE(hub.MonitorNewClient(1, "monitor"));
    // The call went to the hub name alone, yet the configuration name is owned as well, since one
    // process serves both.
    ASSERT_TRUE(bus_.NameHasOwner(kConfigName));

    ASSERT_TRUE(hub.CDRemClient(1));
    EXPECT_TRUE(bus_.NameHasOwner(kHubName)) << "a monitor is still registered";
    ASSERT_TRUE(hub.MonitorRemClient(1));
    EXPECT_TRUE(HubGone());
}

TEST_F(HubProcessTest, ASecondCopyIsRefusedAndAHubStartedByHandStays)
{
    testsupport::ChildProcess first({Hub()});
    // The first copy must own the name before the second starts; otherwise the second could win it
    // and the test would blame the wrong one.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bus_.NameOwnerPid(kHubName) == first.pid(); }));

    const auto second = testsupport::Run({Hub()});
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.err.find("Frame Hub is already running!"), std::string::npos) << second.err;

    HubProxy hub(*connection_);
    ASSERT_TRUE(hub.CDNewClient(1, "client"));
    // The hub has no registration left at this point, which would end an activated one. The next
    // registration must reach the same process.
    ASSERT_TRUE(hub.CDRemClient(1));
    ASSERT_TRUE(hub.CDNewClient(2, "client"));
    // No activation files were written in this test, and the owner's pid shows that no other
    // process took over.
    EXPECT_EQ(bus_.NameOwnerPid(kHubName), first.pid());
    EXPECT_TRUE(first.Running());

    first.Signal(SIGTERM);
    // Status 0 means that the hub took the signal as a request to end in order; a process killed
    // by the signal would not report it.
    EXPECT_EQ(first.Wait(std::chrono::seconds(30)), 0);
    EXPECT_FALSE(bus_.NameHasOwner(kHubName));
}

TEST_F(HubProcessTest, AnotherProcessCannotActOnAClientsId)
{
    RegisterHub();
    HubProxy hub(*connection_);
    ASSERT_TRUE(hub.CDNewClient(7, "owner"));
    ASSERT_TRUE(hub.MonitorNewClient(7, "owner"));

    // One probe process runs all six commands over one connection, in the order given. Five aim at
    // id 7 of this process, and the last registers an id of its own.
    const auto probe = testsupport::Run({Probe(), "rem", "7", "map", "7", "100", "101", "send", "7", "100", "new",
                                         "7", "intruder", "monitor", "7", "intruder", "new", "8", "own"});
    // The probe returns 1 on a bus error, so status 0 shows that refusals come back as plain false
    // answers.
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out, "rem 0\nmap 0\nsend 0\nnew 0\nmonitor 0\nnew 1\n");

    // Removal succeeds only for a registration that still exists, so the intruder's calls changed
    // nothing.
    EXPECT_TRUE(hub.CDRemClient(7));
    EXPECT_TRUE(hub.MonitorRemClient(7));
}

// Names and the registrations of one connection are bounded: beyond them a
// call is refused (false), and other connections register as before.
TEST_F(HubProcessTest, NamesAndTheRegistrationsOfAConnectionAreBounded)
{
    RegisterHub();
    HubProxy hub(*connection_);
    // Exactly the longest name allowed: it is accepted, and one byte more is refused. The same
    // limit holds for event names below.
    const std::string longest(vlk::kMaxBusNameBytes, 'n');
    EXPECT_FALSE(hub.CDNewClient(1, longest + "n"));
    EXPECT_FALSE(hub.MonitorNewClient(1, std::string(1 << 20, 'n')));
    ASSERT_TRUE(hub.CDNewClient(1, longest));
    EXPECT_FALSE(hub.CDSetEventName(1, longest + "e"));
    ASSERT_TRUE(hub.MonitorNewClient(1, longest));
    EXPECT_FALSE(hub.MonitorSetEventName(1, longest + "e"));

    // Clients and monitors of this connection together, up to the bound.
    const auto bound = static_cast<std::int32_t>(vlk::kMaxRegistrationsPerConnection);
    // Client 1 and monitor 1 already count, so ids 2 to bound - 1 fill the rest. With a bound of
    // 10 that is 2 + 8 = 10.
    for (std::int32_t id = 2; id < bound; ++id)
        ASSERT_TRUE(hub.CDNewClient(id, "client " + std::to_string(id))) << id;
    // Both kinds are refused, as they draw on one common count.
    EXPECT_FALSE(hub.CDNewClient(bound, "one too many"));
    EXPECT_FALSE(hub.MonitorNewClient(2, "one too many"));
    // The probe has its own connection and therefore its own count.
    const auto other = testsupport::Run({Probe(), "new", std::to_string(bound + 1), "other"});
    EXPECT_EQ(other.out, "new 1\n") << other.err;

    ASSERT_TRUE(hub.CDRemClient(2));
    // The id refused above is accepted now, so the refusal came from the count and left nothing
    // behind.
    EXPECT_TRUE(hub.CDNewClient(bound, "room again"));
}

TEST_F(HubProcessTest, AKilledClientsMappingIsWithdrawnAndTheHubEnds)
{
    vlk::WriteActivationFile("VLK_ZEK_Serial.Application", "/bin/false");
    ScriptedLineServer server;
    RegisterHub();
    {
        ConfigProxy config(*connection_);
        // Comes before the probe registers, since the default mapping decides which server a new
        // client is attached to.
        ASSERT_TRUE(config.SetDefaultMapping(6));
    }
    const auto out = env_.root() / "probe.out";
    const std::string event = "hubtest-probe-" + std::to_string(getpid());
    // The final "wait" keeps the probe and its connection alive, so that its registrations end
    // with the kill and not with a normal exit.
    testsupport::ChildProcess probe(
        {Probe(), "new", "9", "probe", "event", "9", event, "map", "9", "100", "101", "wait"}, {}, out);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(out).find("ready") != std::string::npos; }))
        << testsupport::ReadFile(out);
    EXPECT_EQ(testsupport::ReadFile(out), "new 1\nevent 1\nmap 1\nready\n");
    const auto hub_pid = bus_.NameOwnerPid(kHubName);
    ASSERT_TRUE(hub_pid.has_value());
    // The hub gives its process id as its id at the server, so the expected calls can be built
    // from the owner of the bus name.
    const std::string hub_id = std::to_string(*hub_pid);
    EXPECT_TRUE(server.WaitForCall("ZEKAddMapping " + hub_id + " dest 100 101"));

    // SIGKILL leaves the probe no chance to withdraw anything. The hub has to learn from the bus
    // that the connection is gone.
    probe.Signal(SIGKILL);
    EXPECT_TRUE(server.WaitForCall("ZEKRemMapping " + hub_id + " 100 101"));
    EXPECT_TRUE(server.WaitForCall("ZEKRemoveClient " + hub_id));
    // The probe held the only registration, so an activated hub has no reason to stay.
    EXPECT_TRUE(HubGone());
    vlk::NamedEvent::Unlink(event);
}

// A line server that ended and whose activation cannot start another: once
// the hub has found it unreachable (with the first frame after the loss,
// which it takes and drops), every send is refused at once, as a full queue
// refuses it, instead of being taken for an answer that never comes. A
// server that is there again is started by the next refused send, and the
// sends after it are delivered and answered.
TEST_F(HubProcessTest, SendsToALostServerThatCannotStartAreRefusedUntilOneStartsAgain)
{
    vlk::WriteActivationFile("VLK_ZEK_Serial.Application", "/bin/false");
    auto server = std::make_unique<ScriptedLineServer>();
    const auto journal = env_.root() / "hub.err";
    // The hub's error output goes to a file, from which the test reads when the hub has noticed
    // the loss.
    testsupport::ChildProcess hub_process({Hub()}, {}, {}, journal);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bus_.NameOwnerPid(kHubName) == hub_process.pid(); }));
    const std::string hub_id = std::to_string(hub_process.pid());
    ASSERT_TRUE(ConfigProxy(*connection_).SetDefaultMapping(6));
    HubProxy hub(*connection_);
    const std::string event_name = "hubtest-lost-" + std::to_string(getpid());
    // Created before the hub hears the name, so the event belongs to the test, which unlinks it at
    // the end.
    const auto event = vlk::NamedEvent::CreateOrOpen(event_name);
    ASSERT_TRUE(event);
    ASSERT_TRUE(hub.CDNewClient(1, "client"));
    ASSERT_TRUE(hub.CDSetEventName(1, event_name));
    ASSERT_TRUE(hub.CDAddMapping(1, 100, 101, "dest", "comm"));
    auto send = [&](std::uint8_t data) { return hub.CDSendFrame(1, vlkbus::ToBusFrame(Block(100, data))); };
    ASSERT_TRUE(send(1));
    // Block 1 must have arrived before the server goes, or it would be the frame that meets the
    // loss.
    ASSERT_TRUE(server->WaitForCall("ZEKSendFrame " + hub_id));

    server.reset();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !bus_.NameHasOwner("VLK_ZEK_Serial.Application"); }));
    send(2);  // taken or refused: the hub learns only now that no server starts
    // Only after this message does the hub know that the server is lost; the refusals expected
    // next depend on it.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return testsupport::ReadFile(journal).find("the server cannot be reached") != std::string::npos;
    })) << testsupport::ReadFile(journal);
    for (std::uint8_t data = 3; data < 8; ++data)
        EXPECT_FALSE(send(data)) << "refused at once, not left to time out";

    server = std::make_unique<ScriptedLineServer>();
    // Each refused attempt makes the hub look for the server again, and the loop stops at the
    // first accepted one. Refused copies of block 9 are not queued, so one arrives.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return send(9); })) << "a refused send starts the server again";
    ASSERT_TRUE(server->WaitForCall("ZEKSendFrame " + hub_id));
    const auto sent = server->SentFrames();
    // The new server has an empty log, so block 1 is not in it. Blocks 2 to 7 must be missing as
    // well.
    ASSERT_EQ(sent.size(), 1u) << "the refused frames never reach a server";
    EXPECT_EQ(sent[0].data[0], 9);
    server->Answer(hub_process.pid(), Block(101, 10));
    ASSERT_TRUE(event->WaitFor(std::chrono::seconds(20)));
    vlkbus::BusFrame answer;
    // The reply is a pair of success flag and frame; the frame counts only when the flag is true.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        bool got = false;
        std::tie(got, answer) = hub.CDReceiveFrame(1);
        return got;
    }));
    framequeue::FrameBlock block;
    ASSERT_TRUE(vlkbus::FromBusFrame(answer, block));
    EXPECT_EQ(block.data[0], 10);
    ASSERT_TRUE(hub.CDRemClient(1));
    vlk::NamedEvent::Unlink(event_name);
}

// A session without a display: an activated hub must still start, or every
// client waiting for it would fail.
class HubWithoutDisplayTest : public ::testing::Test {
protected:
    // The display is taken away before the bus starts and given back after the bus has ended, as
    // members are destroyed in reverse order.
    testsupport::TestEnvironment env_;
    testsupport::WithoutDisplay no_display_;
    testsupport::PrivateBus bus_{env_.service_dir()};  // activated programs inherit its environment
};

TEST_F(HubWithoutDisplayTest, AnActivatedHubStartsServesAndEnds)
{
    const auto reg = testsupport::Run({(testsupport::BuildBin() / "framehub").string(), "/REGSERVER"});
    ASSERT_EQ(reg.status, 0) << reg.err;
    auto connection = sdbus::createSessionBusConnection();
    HubProxy hub(*connection);
    ASSERT_TRUE(hub.CDNewClient(1, "client"));
    // With nothing configured the default mapping is 0. The answer also shows that the
    // configuration interface works without a display.
    EXPECT_EQ(ConfigProxy(*connection).GetDefaultMapping(), 0);
    ASSERT_TRUE(hub.CDRemClient(1));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !bus_.NameHasOwner(kHubName); }));
}

}  // namespace
}  // namespace framehub_test
