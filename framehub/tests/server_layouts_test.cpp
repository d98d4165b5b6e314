// Each kind of server hears the calls of its layout with the arguments in
// the layout's order: layouts A and B and the loop-back server, served by a
// scripted server outside this system, and the proxy of index 8 that counts
// its entries.

#include "hub_fixture.h"
#include "scripted_layout_server.h"

namespace framehub_test {
namespace {

using framehub::DispatchLayout;

struct LayoutCase {
    const char* name;
    int index;
    std::vector<std::string> after_add;  // every call the server got, in order
    bool carries_frames;
    std::vector<std::string> after_remove;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of its bytes.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string kNewClient = "NewClient " + kHubIdText + " VLK_FRAME_HUB";
const std::string kSetEventName = "SetEventName " + kHubIdText;

// For the same mapping, layout A puts the pair 100 101 before comm and dest, while layout B starts
// with dest comm and ends with the pair. The loop-back server hears no registration, no comm and
// no removal, and frames to it are refused.
const LayoutCase kLayoutCases[] = {
    {"CAN, layout A", 1,
     {kNewClient, kSetEventName, "AddMapping " + kHubIdText + " 100 101 comm dest"},
     true,
     {"RemMapping " + kHubIdText + " 100 101", "RemClient " + kHubIdText}},
    {"TCP / IP, layout B", 2,
     {kNewClient, kSetEventName, "AddMapping " + kHubIdText + " dest comm 100 101"},
     true,
     {"RemMapping " + kHubIdText + " 100 101", "RemClient " + kHubIdText}},
    {"Loopback", 7, {"AddMapping " + kHubIdText + " dest 100 101"}, false, {}},
};

class ServerLayoutTest : public HubFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ServerLayoutTest, TheServerHearsItsLayout)
{
    const LayoutCase& c = GetParam();
    const auto& kind = framehub::kServerKinds[static_cast<std::size_t>(c.index)];
    vlk::WriteActivationFile(kind.prog_id, "/bin/false");
    ScriptedLayoutServer server(kind.prog_id, kind.layout);
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(static_cast<std::int16_t>(c.index)));
    TestEvent event;
    AddClient(owner, 1, "client", 100, 101, event);
    core_->FlushServerCalls();
    EXPECT_EQ(server.Calls(), c.after_add);

    EXPECT_EQ(Send(owner, 1, Block(100)), c.carries_frames);
    if (c.carries_frames) {
        EXPECT_TRUE(server.WaitForCall("SendFrame " + kHubIdText + " 100"));
        server.Answer(kHubId, Block(101, 7));
        framequeue::FrameBlock block;
        ASSERT_TRUE(event.event->WaitFor(std::chrono::seconds(20)));
        ASSERT_TRUE(core_->CDReceiveFrame(owner, 1, block));
        EXPECT_EQ(block.ToBytes(), Block(101, 7).ToBytes());
    }

    ASSERT_TRUE(core_->CDRemMapping(owner, 1, 100, 101));
    core_->FlushServerCalls();
    auto calls = server.Calls();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(c.after_add.size()));
    std::erase_if(calls, [](const std::string& call) { return call.starts_with("SendFrame"); });
    EXPECT_EQ(calls, c.after_remove);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ServerLayoutTest, ::testing::ValuesIn(kLayoutCases));

TEST_F(HubFixture, TheProxyOfIndex8StopsWhenItsEntryCountReachesZero)
{
    const char* name = framehub::kServerKinds[8].prog_id;
    vlk::WriteActivationFile(name, "/bin/false");
    ScriptedLineServer server(name);
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(8));
    TestEvent event;
    AddClient(owner, 1, "client", 100, 101, event);
    ASSERT_TRUE(core_->CDAddMapping(owner, 1, 100, 101, "dest", "comm"));
    core_->FlushServerCalls();
    EXPECT_EQ(server.CountOf("ZEKAddMapping " + kHubIdText + " dest 100 101"), 2);
    EXPECT_TRUE(Send(owner, 1, Block(100)));

    ASSERT_TRUE(core_->CDRemMapping(owner, 1, 100, 101));
    core_->FlushServerCalls();
    EXPECT_EQ(server.CountOf("ZEKRemMapping " + kHubIdText + " 100 101"), 1) << "no reference count here";
    EXPECT_EQ(server.CountOf("ZEKRemoveClient " + kHubIdText), 0);
    EXPECT_TRUE(Send(owner, 1, Block(100))) << "the proxy still sends";

    ASSERT_TRUE(core_->CDRemMapping(owner, 1, 100, 101));
    core_->FlushServerCalls();
    EXPECT_EQ(server.CountOf("ZEKRemMapping " + kHubIdText + " 100 101"), 2);
    EXPECT_EQ(server.CountOf("ZEKRemoveClient " + kHubIdText), 1);
    EXPECT_FALSE(Send(owner, 1, Block(100)));
}

TEST_F(HubFixture, AServerWhoseNameIsNotRegisteredIsNeverTold)
{
    // CAN has no activation file and nobody can start it.
    ScriptedLayoutServer server(framehub::kServerKinds[1].prog_id, DispatchLayout::A);
    StartHub();
    EXPECT_FALSE(core_->FindServer(1)->Resolved());
    EXPECT_TRUE(core_->FindServer(framehub::kLineServerIndex)->Resolved());
    ASSERT_TRUE(core_->SetDefaultMapping(1));
    TestEvent event;
    AddClient(owner, 1, "client", 100, 101, event);
    EXPECT_TRUE(Send(owner, 1, Block(100))) << "queued for a server worker that cannot connect";
    ASSERT_TRUE(core_->CDRemMapping(owner, 1, 100, 101));
    core_->FlushServerCalls();
    EXPECT_TRUE(server.Calls().empty());
}

}  // namespace
}  // namespace framehub_test
