// A server that went away and a new one under its name: the hub lets go of
// its registration at the old one and, with the next frame or mapping,
// registers at the new server and tells it every entry the old one knew.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <sdbus-c++/sdbus-c++.h>

#include "framehub/server_name_watch.h"
#include "hub_fixture.h"

namespace framehub_test {
namespace {

const std::string kLineServerName = "VLK_ZEK_Serial.Application";

class ServerLossTest : public HubFixture {
protected:
    void SetUp() override
    {
        StartHub();
        ASSERT_TRUE(core_->SetDefaultMapping(framehub::kLineServerIndex));
    }

    // The server ends (the bus tells the hub) once it knows what the hub
    // asked of it, and a new one takes its name.
    void ServerEnds()
    {
        core_->FlushServerCalls();
        server_.reset();
        core_->ServerLeft(kLineServerName);
    }
    void NewServerStarts() { server_ = std::make_unique<ScriptedLineServer>(); }

    // Where a call stands in the new server's log; -1 when it was not made.
    long PositionOf(const std::string& call) const
    {
        const auto calls = server_->Calls();
        const auto it = std::find(calls.begin(), calls.end(), call);
        return it == calls.end() ? -1 : it - calls.begin();
    }
};

TEST_F(ServerLossTest, TheNextFrameRegistersTheHubAtTheNewServerWithEveryEntry)
{
    TestEvent event;
    AddClient(owner, 1, "a", 100, 101, event);
    AddClient(owner, 2, "b", 100, 101, event);
    AddClient(owner, 3, "c", 200, 201, event);
    ASSERT_TRUE(Send(owner, 1, Block(100, 1)));
    ASSERT_TRUE(server_->WaitForCall("ZEKSendFrame " + kHubIdText));

    ServerEnds();
    NewServerStarts();
    ASSERT_TRUE(Send(owner, 1, Block(100, 2)));
    ASSERT_TRUE(server_->WaitForCall("ZEKSendFrame " + kHubIdText));

    const long registered = PositionOf("ZEKNewClient " + kHubIdText + " VLK_FRAME_HUB");
    const long event_named = PositionOf("ZEKSetEventName " + kHubIdText);
    const long mapped = PositionOf("ZEKAddMapping " + kHubIdText + " dest 100 101");
    const long sent = PositionOf("ZEKSendFrame " + kHubIdText);
    EXPECT_GE(registered, 0);
    EXPECT_LT(registered, event_named);
    EXPECT_LT(event_named, mapped);
    EXPECT_LT(mapped, sent) << "the server knows the pair before the frame comes";
    EXPECT_EQ(server_->CountOf("ZEKAddMapping " + kHubIdText + " dest 100 101"), 2) << "one per registration";
    EXPECT_EQ(server_->CountOf("ZEKAddMapping " + kHubIdText + " dest 200 201"), 1);
    ASSERT_EQ(server_->SentFrames().size(), 1u);
    EXPECT_EQ(server_->SentFrames()[0].data[0], 2);

    // The hub waits on its event at the new server: answers come through.
    server_->Answer(kHubId, Block(201, 9));
    framequeue::FrameBlock answer;
    ASSERT_TRUE(event.event->WaitFor(std::chrono::seconds(20)));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return core_->CDReceiveFrame(owner, 3, answer); }));
    EXPECT_EQ(answer.data[0], 9);
    EXPECT_EQ(server_->CountOf("ZEKRemoveClient " + kHubIdText), 0) << "no goodbye to a stranger";
}

TEST_F(ServerLossTest, TheNextMappingRegistersTheHubAtTheNewServerWithEveryEntry)
{
    TestEvent event;
    AddClient(owner, 1, "a", 100, 101, event);

    ServerEnds();
    NewServerStarts();
    ASSERT_TRUE(core_->CDAddMapping(owner, 1, 300, 301, "dest", "comm"));
    core_->FlushServerCalls();

    EXPECT_EQ(server_->CountOf("ZEKNewClient " + kHubIdText + " VLK_FRAME_HUB"), 1);
    EXPECT_EQ(server_->CountOf("ZEKAddMapping " + kHubIdText + " dest 100 101"), 1);
    EXPECT_EQ(server_->CountOf("ZEKAddMapping " + kHubIdText + " dest 300 301"), 1);
    EXPECT_TRUE(Send(owner, 1, Block(300)));
    EXPECT_TRUE(server_->WaitForCall("ZEKSendFrame " + kHubIdText));
}

TEST_F(ServerLossTest, EntriesWithdrawnMeanwhileAreForgottenWithoutTellingTheNewServer)
{
    TestEvent event;
    AddClient(owner, 1, "a", 100, 101, event);

    ServerEnds();
    NewServerStarts();
    ASSERT_TRUE(core_->CDRemMapping(owner, 1, 100, 101));
    EXPECT_FALSE(Send(owner, 1, Block(100))) << "no entry left to route it";
    ASSERT_TRUE(core_->CDAddMapping(owner, 1, 400, 401, "dest", "comm"));
    core_->FlushServerCalls();

    EXPECT_EQ(server_->CountOf("ZEKRemMapping " + kHubIdText + " 100 101"), 0);
    EXPECT_EQ(server_->CountOf("ZEKAddMapping " + kHubIdText + " dest 100 101"), 0);
    EXPECT_EQ(server_->CountOf("ZEKAddMapping " + kHubIdText + " dest 400 401"), 1);
}

// A lost server that its activation cannot start again: the first frame
// after the loss is taken and dropped (the server worker learns of it only
// then), every later one is refused at once, and a flood of refused frames
// asks for one start at a time, not one each.
TEST_F(ServerLossTest, FramesForALostServerThatCannotStartAreRefusedAndAskForOneStartAtATime)
{
    // Each start is counted and fails; the second waits for the gate, so
    // that the flood comes while it is asked for and made.
    const auto starts = env_.root() / "starts";
    const auto gate = env_.root() / "gate";
    const auto program = env_.root() / "no-server";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    std::ofstream(program) << "#!/bin/sh\necho start >> '" << starts.string() << "'\n"
                           << "[ \"$(wc -l < '" << starts.string() << "')\" -eq 2 ] && read line < '"
                           << gate.string() << "'\nexit 1\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_TRUE(vlk::WriteActivationFile(kLineServerName, program));
    auto start_count = [&] {
        std::ifstream in(starts);
        return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
    };
    TestEvent event;
    AddClient(owner, 1, "a", 100, 101, event);
    ASSERT_TRUE(Send(owner, 1, Block(100, 1)));
    ASSERT_TRUE(server_->WaitForCall("ZEKSendFrame " + kHubIdText));

    ServerEnds();
    framehub::CServerWorker* entry = core_->FindServer(framehub::kLineServerIndex);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(Send(owner, 1, Block(100, 2))) << "the worker has not tried the server yet";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return entry->Unreachable(); }));
    EXPECT_EQ(start_count(), 1);

    EXPECT_FALSE(Send(owner, 1, Block(100, 3)));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return start_count() == 2; })) << "a refused frame asks for a start";
    int taken = 0;
    for (int i = 0; i < 1000; ++i)
        taken += Send(owner, 1, Block(100, 4)) ? 1 : 0;
    EXPECT_EQ(taken, 0);
    const int open_gate = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK);  // none when the start has given up
    if (open_gate >= 0) {
        EXPECT_EQ(::write(open_gate, "\n", 1), 1);
        ::close(open_gate);
    }
    core_->FlushServerCalls();
    EXPECT_EQ(start_count(), 2) << "the refused frames asked for one start between them";
    EXPECT_TRUE(entry->Unreachable());
}

TEST(ServerNameWatch, ReportsWellKnownNamesWhoseOwnerLeftAndNothingElse)
{
    testsupport::TestEnvironment env;
    testsupport::PrivateBus bus(env.service_dir());
    std::mutex mutex;
    std::vector<std::string> lost;  // guarded by mutex
    auto watching = sdbus::createSessionBusConnection();
    framehub::CServerNameWatch watch(*watching, {"VLK_Test.Released", "VLK_Test.Ended"},
                                     [&](const std::string& name) {
                                         std::lock_guard lock(mutex);
                                         lost.push_back(name);
                                     });
    watching->enterEventLoopAsync();

    sdbus::createSessionBusConnection().reset();  // a connection without a name comes and goes
    auto unwatched = sdbus::createSessionBusConnection();  // a name the hub does not serve through
    unwatched->requestName("VLK_Test.Unwatched");
    unwatched.reset();
    auto released = sdbus::createSessionBusConnection();
    released->requestName("VLK_Test.Released");
    released->releaseName("VLK_Test.Released");
    auto ended = sdbus::createSessionBusConnection();
    ended->requestName("VLK_Test.Ended");
    ended.reset();

    EXPECT_TRUE(testsupport::WaitUntil([&] {
        std::lock_guard lock(mutex);
        return lost.size() >= 2;
    }));
    watching->leaveEventLoop();
    EXPECT_EQ(lost, (std::vector<std::string>{"VLK_Test.Released", "VLK_Test.Ended"}));
}

}  // namespace
}  // namespace framehub_test
