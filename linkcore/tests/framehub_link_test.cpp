// The link against a scripted frame hub on a private bus: registration,
// the frame block it sends, the answers it keeps, and what happens when the
// hub refuses, is missing, restarts or has to be started; on a hub with
// frame pipes, the requests and answers on them, a verdict that does not
// come, the caller reading its own answers and a pipe that ends.

#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "linkcore/comm_link.h"
#include "linkcore/link_errors.h"
#include "platform/events.h"
#include "rpc_zek/zek_link_client.h"
#include "scripted_hub.h"
#include "testsupport/testsupport.h"
#include "zek_rpc_server/zek_rpc_server.h"

namespace {

using linktest::HubCall;
using linktest::ScriptedHub;

constexpr const char* kHubName = "VLK_Framehub.Application";

// Counts AnswerArrived, which comes on a link's receive thread while the test reads on its own,
// hence the atomic. Nothing resets the count, so tests wait for running totals.
class CountingTarget : public CRpcAnswerTarget {
public:
    void AnswerArrived() override { ++arrivals; }
    std::atomic<int> arrivals{0};
};

framequeue::FrameBlock Block(std::int32_t address, std::vector<std::uint8_t> data)
{
    framequeue::FrameBlock block;
    block.address = address;
    block.length = static_cast<std::uint32_t>(data.size());
    std::copy(data.begin(), data.end(), block.data.begin());
    return block;
}

// Runs each test on a bus of its own. The links are locals of the tests, so they are gone before
// the fixture's target, which their receive threads call, is destroyed.
class FramehubLinkTest : public ::testing::Test {
protected:
    // A link opened as the device client opens it, with a counting target.
    std::unique_ptr<CCommLinkWin> OpenedLink(bool expect_open = true)
    {
        std::unique_ptr<CCommLinkWin> link(NewCommLinkWin());
        EXPECT_NE(link, nullptr);
        // Set before OpenLink, because the receive thread can report an answer as soon as the link
        // is registered.
        link->notification_target.store(&target);
        EXPECT_EQ(link->OpenLink("Test Rpc Zek", "RPC_DSP", "ZEK", 100, 101), expect_open);
        return link;
    }

    // Sends a frame of the given bytes through the link.
    static std::uint32_t Send(CCommLinkWin& link, const std::vector<std::uint8_t>& frame)
    {
        // EXPECT_NE does not end the function, so frames have to fit the 1024 data bytes: a longer
        // one gets null here, and the copy needs a real buffer.
        std::uint8_t* buffer = link.AllocateRequest(static_cast<std::uint16_t>(frame.size()));
        EXPECT_NE(buffer, nullptr);
        std::memcpy(buffer, frame.data(), frame.size());
        return link.Transmit();
    }

    // Takes the id from the first call the hub recorded, CDNewClient. That is the link's id only
    // when the hub accepted the first number, and it belongs to the first link opened.
    static std::int32_t ClientId(ScriptedHub& hub) { return std::stoi(hub.calls().at(0).args.at(0)); }

    bool ArrivalsReach(int count)
    {
        return testsupport::WaitUntil([&] { return target.arrivals.load() >= count; });
    }

    testsupport::TestEnvironment env;
    testsupport::PrivateBus bus{env.service_dir()};
    CountingTarget target;
};

TEST_F(FramehubLinkTest, RegistersWithOneMappingAndUnregistersOnClose)
{
    ScriptedHub hub;
    auto link = OpenedLink();
    const std::vector<HubCall> opened = hub.calls();
    ASSERT_EQ(opened.size(), 3u);
    const std::string id = opened[0].args[0];
    EXPECT_EQ(opened[0], (HubCall{"CDNewClient", {id, "Test Rpc Zek"}}));
    EXPECT_EQ(opened[1].method, "CDSetEventName");
    EXPECT_EQ(opened[1].args[0], id);
    EXPECT_EQ(opened[1].args[1].rfind("linkcore-", 0), 0u) << opened[1].args[1];
    EXPECT_EQ(opened[2], (HubCall{"CDAddMapping", {id, "100", "101", "ZEK", "RPC_DSP"}}));

    // A second link of the same process gets an id and an event of its own.
    auto second = OpenedLink();
    // Calls 3 to 5 are the second link's registration; 6 and 7 below come from the first link's
    // close.
    ASSERT_EQ(hub.calls().size(), 6u);
    EXPECT_NE(hub.calls()[3].args[0], id);
    EXPECT_NE(hub.calls()[4].args[1], opened[1].args[1]);

    EXPECT_TRUE(link->CloseLink());
    const std::vector<HubCall> all = hub.calls();
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[6], (HubCall{"CDRemMapping", {id, "100", "101"}}));
    EXPECT_EQ(all[7], (HubCall{"CDRemClient", {id}}));
    EXPECT_EQ(Send(*link, {1, 2, 3, 4}), linkcore::kLinkNotOpen);
}

TEST_F(FramehubLinkTest, NoTwoLiveLinksShareAnId)
{
    ScriptedHub hub;
    auto first = OpenedLink();
    // Enough links come and go for the numbering to come round to the first link's.
    for (int i = 0; i < 255; ++i)
        delete NewCommLinkWin();
    // If the first link holds number n, the 255 links above took n + 1 to n + 255 modulo 256, so n
    // is next in turn and has to be passed over.
    auto second = OpenedLink();
    const std::vector<HubCall> calls = hub.calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_NE(calls[3].args[0], calls[0].args[0]);
    EXPECT_EQ(calls[3].method, "CDNewClient");

    // 256 live links are the most one process can have.
    std::vector<std::unique_ptr<CCommLinkWin>> held;
    for (CCommLinkWin* link = NewCommLinkWin(); link; link = NewCommLinkWin())
        held.emplace_back(link);
    // 256 numbers less the two held by first and second.
    EXPECT_EQ(held.size(), 254u);
    held.pop_back();
    EXPECT_NE(std::unique_ptr<CCommLinkWin>(NewCommLinkWin()), nullptr);
}

// Another process of the user registered the ids this process would derive.
TEST_F(FramehubLinkTest, AnIdHeldByAnotherProcessMakesTheLinkTakeTheNextFreeNumber)
{
    ScriptedHub hub;
    hub.SquatNextIds(3);
    auto link = OpenedLink();
    const std::vector<HubCall> calls = hub.calls();
    ASSERT_FALSE(calls.empty());
    const HubCall& mapping = calls.back();
    ASSERT_EQ(mapping.method, "CDAddMapping");
    const std::string squatted = calls.front().args.at(0);
    EXPECT_NE(mapping.args.at(0), squatted);
    EXPECT_EQ(std::stoi(mapping.args.at(0)) >> 8, std::stoi(squatted) >> 8) << "the process part stays";
    const auto refused =
        std::count_if(calls.begin(), calls.end(), [](const HubCall& c) { return c.method == "CDNewClient"; });
    EXPECT_EQ(refused, 7) << "two tries for each of the three held ids, then one that is taken";

    ASSERT_EQ(Send(*link, {0x03, 0x00, 0x07, 0x00}), 0u);
    const std::int32_t id = std::stoi(mapping.args.at(0));
    hub.Push(id, Block(101, {1, 2}));
    EXPECT_TRUE(ArrivalsReach(1)) << "answers reach the link under its new id";
}

// Names planted for this process's ids in the scheme "linkcore-<pid>-<n>",
// as another user could, in a form that nobody can remove: folders.
class PlantedNames {
public:
    // Covers 0 to 255, each value that the 8 bits of a link number can hold. A folder stands in
    // the way of a semaphore file, and unlinking does not remove it.
    PlantedNames()
    {
        for (int n = 0; n < 256; ++n) {
            const std::string name = "linkcore-" + std::to_string(::getpid()) + "-" + std::to_string(n);
            // glibc keeps the named semaphore /x in the file /dev/shm/sem.x, so the leading
            // character of the system name is dropped before the prefix is put on.
            folders_.emplace_back("/dev/shm/sem." + vlk::NamedEvent::SystemName(name).substr(1));
            std::filesystem::create_directory(folders_.back());
        }
    }
    ~PlantedNames()
    {
        for (const auto& folder : folders_)
            std::filesystem::remove(folder);
    }

private:
    std::vector<std::filesystem::path> folders_;
};

TEST_F(FramehubLinkTest, PlantedEventNamesDoNotBlockTheLinkAndItsOwnGoesWithIt)
{
    ScriptedHub hub;
    const PlantedNames planted;
    auto link = OpenedLink();
    const std::string event = hub.calls().at(1).args.at(1);
    const std::string stem = "linkcore-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(event.rfind(stem, 0), 0u) << event;
    EXPECT_EQ(event.size(), stem.size() + 16) << "a random part of 16 hex digits";
    const std::filesystem::path file = "/dev/shm/sem." + vlk::NamedEvent::SystemName(event).substr(1);
    EXPECT_TRUE(std::filesystem::exists(file));
    link->CloseLink();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(FramehubLinkTest, SendsTheFrameAsABlockAtTheRequestAddress)
{
    ScriptedHub hub;
    auto link = OpenedLink();
    ASSERT_EQ(Send(*link, {0x03, 0x00, 0x07, 0x00, 0xAA, 0xBB}), 0u);
    const auto sent = hub.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type_word, 0x2000);
    EXPECT_EQ(sent[0].size, framequeue::kFrameBlockSize);
    EXPECT_EQ(sent[0].block.address, 100);
    EXPECT_EQ(sent[0].block.length, 6u);
    EXPECT_EQ(std::vector<std::uint8_t>(sent[0].block.data.begin(), sent[0].block.data.begin() + 6),
              (std::vector<std::uint8_t>{0x03, 0x00, 0x07, 0x00, 0xAA, 0xBB}));
    EXPECT_EQ(link->AllocateRequest(1025), nullptr);
}

TEST_F(FramehubLinkTest, KeepsOnlyAnswersAtTheAnswerAddress)
{
    ScriptedHub hub;
    auto link = OpenedLink();
    const std::int32_t id = ClientId(hub);
    // Blocks at other addresses or in another wire form come first and are passed over.
    hub.Push(id, Block(100, {9, 9, 9, 9}));
    hub.Push(id, Block(102, {8, 8, 8, 8}));
    hub.Push(id, 0x2011, std::vector<std::uint8_t>(framequeue::kFrameBlockSize, 0));
    hub.Push(id, 0x2000, std::vector<std::uint8_t>(framequeue::kFrameBlockSize - 1, 0));
    hub.Push(id, Block(101, {1, 2, 3, 4, 5}));
    ASSERT_TRUE(ArrivalsReach(1));

    std::uint16_t length = 0;
    const std::uint8_t* answer = link->FetchAnswer(length);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(answer, answer + length), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(target.arrivals.load(), 1);
    EXPECT_EQ(link->FetchAnswer(length), nullptr);  // handed out once
}

TEST_F(FramehubLinkTest, FetchedAnswerStaysValidWhenTheNextArrives)
{
    ScriptedHub hub;
    auto link = OpenedLink();
    const std::int32_t id = ClientId(hub);
    hub.Push(id, Block(101, {1, 1, 1, 1}));
    ASSERT_TRUE(ArrivalsReach(1));
    std::uint16_t length = 0;
    const std::uint8_t* first = link->FetchAnswer(length);
    ASSERT_NE(first, nullptr);

    // The second answer is longer and has other bytes, so writing it into the fetched buffer would
    // show in the check of the first.
    hub.Push(id, Block(101, {2, 2, 2, 2, 2, 2}));
    ASSERT_TRUE(ArrivalsReach(2));
    EXPECT_EQ(std::vector<std::uint8_t>(first, first + 4), (std::vector<std::uint8_t>(4, 1)));

    const std::uint8_t* second = link->FetchAnswer(length);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(second, second + length), (std::vector<std::uint8_t>(6, 2)));

    hub.Push(id, Block(101, {3, 3, 3, 3}));
    // Discarding earlier could find nothing pending and let the answer in afterwards. The link
    // notifies only once an answer is kept, so after this wait it is there to be dropped.
    ASSERT_TRUE(ArrivalsReach(3));
    link->DiscardAnswer();
    EXPECT_EQ(link->FetchAnswer(length), nullptr);
}

TEST_F(FramehubLinkTest, RefusedFrameIsReportedAndTheRegistrationStands)
{
    ScriptedHub hub;
    auto link = OpenedLink();
    hub.RefuseFrames(true);
    EXPECT_EQ(Send(*link, {1, 0, 0, 0, 0, 0}), linkcore::kLinkFrameRefused);
    // The link asked whether the hub still knows it, and it did.
    EXPECT_EQ(hub.calls().back().method, "CDNewClient");
    hub.RefuseFrames(false);
    EXPECT_EQ(Send(*link, {1, 0, 0, 0, 0, 0}), 0u);
    // One refused and one accepted frame: finding itself still registered, the link did not send
    // the refused one a second time.
    EXPECT_EQ(hub.sent().size(), 2u);
}

TEST_F(FramehubLinkTest, MissingHubGivesAnErrorCode)
{
    auto link = OpenedLink(false);
    // A failed OpenLink leaves the link open for later tries, so Transmit attempts the
    // registration again and reports the missing hub, not kLinkNotOpen.
    EXPECT_EQ(Send(*link, {1, 0, 0, 0}), linkcore::kLinkHubUnreachable);
    EXPECT_EQ(Send(*link, {1, 0, 0, 0}), linkcore::kLinkHubUnreachable);
    EXPECT_FALSE(link->CloseLink());
}

TEST_F(FramehubLinkTest, MissingBusGivesAnErrorCode)
{
    // The path has no socket behind it, so connecting itself fails, which has a code of its own.
    // no_bus is declared before the link and therefore outlives it.
    testsupport::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (env.root() / "no-bus").string());
    auto link = OpenedLink(false);
    EXPECT_EQ(Send(*link, {1, 0, 0, 0}), linkcore::kLinkNoBus);
}

TEST_F(FramehubLinkTest, HubStartedLaterIsFoundByTheNextTransmit)
{
    auto link = OpenedLink(false);
    ScriptedHub hub;
    ASSERT_EQ(Send(*link, {1, 0, 0, 0}), 0u);
    EXPECT_EQ(hub.calls().size(), 3u);
    EXPECT_EQ(hub.sent().size(), 1u);
}

TEST_F(FramehubLinkTest, RestartedHubWorksAgainOnTheNextTransmit)
{
    auto first = std::make_unique<ScriptedHub>([](const framequeue::FrameBlock& sent) {
        return std::vector<framequeue::FrameBlock>{Block(101, {sent.data[0]})};
    });
    auto link = OpenedLink();
    ASSERT_EQ(Send(*link, {1, 0, 0, 0}), 0u);
    ASSERT_TRUE(ArrivalsReach(1));
    std::uint16_t length = 0;
    ASSERT_NE(link->FetchAnswer(length), nullptr);
    first.reset();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !bus.NameHasOwner(kHubName); }));

    ScriptedHub second([](const framequeue::FrameBlock& sent) {
        return std::vector<framequeue::FrameBlock>{Block(101, {sent.data[0]})};
    });
    ASSERT_EQ(Send(*link, {2, 0, 0, 0}), 0u);
    const std::vector<HubCall> calls = second.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "CDNewClient");
    EXPECT_EQ(calls[2].method, "CDAddMapping");

    // The new hub signals the same event by name.
    ASSERT_TRUE(ArrivalsReach(2));
    const std::uint8_t* answer = link->FetchAnswer(length);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer[0], 2);
}

// A restarted hub that fails half-way through the link's new registration:
// the next transmit registers the link whole again instead of taking the
// half-done registration for a good one.
TEST_F(FramehubLinkTest, RegistrationCutShortAtARestartedHubIsMadeAgain)
{
    struct Case {
        const char* method;
        ScriptedHub::Failure failure;
        std::uint32_t first_result;
    };
    const Case cases[] = {
        {"CDSetEventName", ScriptedHub::Failure::BusError, linkcore::kLinkHubUnreachable},
        {"CDSetEventName", ScriptedHub::Failure::Refused, linkcore::kLinkRegistrationRefused},
        {"CDAddMapping", ScriptedHub::Failure::BusError, linkcore::kLinkHubUnreachable},
        {"CDAddMapping", ScriptedHub::Failure::Refused, linkcore::kLinkRegistrationRefused},
    };
    const auto echo = [](const framequeue::FrameBlock& sent) {
        return std::vector<framequeue::FrameBlock>{Block(101, {sent.data[0]})};
    };
    for (const Case& c : cases) {
        const bool refused = c.failure == ScriptedHub::Failure::Refused;
        SCOPED_TRACE(testing::Message() << c.method << (refused ? " refused" : " failed"));
        auto first = std::make_unique<ScriptedHub>(echo);
        auto link = OpenedLink();
        const int before = target.arrivals.load();
        ASSERT_EQ(Send(*link, {1, 0, 0, 0}), 0u);
        // The first hub's answer is taken before it goes, so it cannot pass
        // for the answer to the last frame.
        ASSERT_TRUE(ArrivalsReach(before + 1));
        std::uint16_t first_length = 0;
        ASSERT_NE(link->FetchAnswer(first_length), nullptr);
        first.reset();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !bus.NameHasOwner(kHubName); }));

        ScriptedHub second(echo);
        second.FailNext(c.method, c.failure);
        EXPECT_EQ(Send(*link, {2, 0, 0, 0}), c.first_result);
        const int arrivals = target.arrivals.load();
        ASSERT_EQ(Send(*link, {3, 0, 0, 0}), 0u);

        // The registration was made once more, to its end.
        int mappings = 0;
        for (const HubCall& call : second.calls())
            mappings += call.method == "CDAddMapping";
        EXPECT_EQ(mappings, c.method == std::string("CDAddMapping") ? 2 : 1);
        EXPECT_EQ(second.calls().back().method, "CDAddMapping");
        ASSERT_TRUE(ArrivalsReach(arrivals + 1));
        std::uint16_t length = 0;
        const std::uint8_t* answer = link->FetchAnswer(length);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer[0], 3);
    }
}

// The device client through the real link, an in-process hub and the
// relay's RPC server: by CDSendFrame and the event, and by the frame pipes.
TEST_F(FramehubLinkTest, DeviceClientRoundTripThroughTheHub)
{
    for (const bool pipes : {false, true}) {
        SCOPED_TRACE(pipes ? "frame pipes" : "automation calls");
        zek::CZekRpcServer relay(zek::kCallwire8);
        relay.SetParameterBlock({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xB, 0xC, 0xD, 0xE, 0x2D});
        relay.SetTripRecord({0xE8, 0x03, 0, 0, 0, 0, 0x10, 0, 0x03, 0x55});
        relay.SetDeviceInfo({0x0102, "ZEK1-1*E Version:", 0});
        ScriptedHub hub(linktest::RelayAnswerer(relay));
        if (pipes)
            hub.ServePipes();

        zek::ZekLinkClient client(zek::kCallwire8, "Test Rpc Zek", "ZEK", 100, 101);
        std::uint8_t block[16];
        ASSERT_EQ(client.ReadParameter(block), rpc::kRpcOk);
        EXPECT_EQ(block[9], 9);
        EXPECT_EQ(block[10], 0);
        EXPECT_EQ(block[15], 0x2D);

        ASSERT_EQ(client.WriteParameter(0x13121110, 0x17161514, 0x1B1A1918, 0x551E1D1C), rpc::kRpcOk);
        EXPECT_EQ(relay.parameter_block()[0], 0x10);
        EXPECT_EQ(relay.parameter_block()[15], 0x55);

        std::uint8_t trip[10];
        ASSERT_EQ(client.ReadTripValues(trip), rpc::kRpcOk);
        EXPECT_EQ(trip[0], 0xE8);
        EXPECT_EQ(trip[9], 0);

        std::uint16_t version = 0;
        char label[64];
        std::uint8_t type = 0;
        ASSERT_EQ(client.ReadDeviceInfo(&version, label, &type), rpc::kRpcOk);
        EXPECT_EQ(version, 0x0102);
        EXPECT_EQ(type, 3);
        // Every block went out at the request address, and on the pipe where there is one.
        for (const linktest::SentBlock& sent : hub.sent()) {
            EXPECT_EQ(sent.block.address, 100);
            EXPECT_EQ(sent.on_pipe, pipes);
        }
    }
}

std::vector<framequeue::FrameBlock> Echo(const framequeue::FrameBlock& sent)
{
    return {Block(101, {sent.data[0]})};
}

int CountOf(const std::vector<HubCall>& calls, const std::string& method)
{
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const HubCall& c) { return c.method == method; }));
}

TEST_F(FramehubLinkTest, OnAHubWithPipesRequestsAndAnswersGoByThePipes)
{
    ScriptedHub hub(Echo);
    hub.ServePipes();
    auto link = OpenedLink();
    ASSERT_EQ(hub.calls().back().method, "CDOpenFramePipe");

    ASSERT_EQ(Send(*link, {7, 0, 0, 0}), 0u);
    ASSERT_EQ(hub.sent().size(), 1u);
    EXPECT_TRUE(hub.sent()[0].on_pipe);
    EXPECT_EQ(hub.sent()[0].block.length, 4u);
    // Nobody waits: the receive thread takes the pushed answer.
    ASSERT_TRUE(ArrivalsReach(1));
    std::uint16_t length = 0;
    const std::uint8_t* answer = link->FetchAnswer(length);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(answer, answer + length), (std::vector<std::uint8_t>{7}));

    // The verdict on the pipe is the hub's word on the frame alone: no new registration.
    const std::size_t calls = hub.calls().size();
    hub.RefuseFrames(true);
    EXPECT_EQ(Send(*link, {8, 0, 0, 0}), linkcore::kLinkFrameRefused);
    EXPECT_EQ(hub.calls().size(), calls);
    EXPECT_TRUE(hub.sent().back().on_pipe);
}

// A hub that takes the request on its pipe and gives no verdict is a call
// that failed: the link says so and sends by CDSendFrame from then on,
// while the answers still come on the answer pipe.
TEST_F(FramehubLinkTest, AVerdictThatDoesNotComeCountsAsAFailedCallAndTheLinkGoesBackToCDSendFrame)
{
    ScriptedHub hub(Echo);
    hub.ServePipes();
    hub.WithholdVerdicts(true);
    auto link = OpenedLink();
    EXPECT_EQ(Send(*link, {1, 0, 0, 0}), linkcore::kLinkHubUnreachable);
    ASSERT_EQ(hub.sent().size(), 1u);
    EXPECT_TRUE(hub.sent()[0].on_pipe);
    EXPECT_EQ(CountOf(hub.calls(), "CDNewClient"), 2) << "asked whether the hub still knows the link";

    ASSERT_EQ(Send(*link, {2, 0, 0, 0}), 0u);
    ASSERT_EQ(hub.sent().size(), 2u);
    EXPECT_FALSE(hub.sent()[1].on_pipe);
    ASSERT_TRUE(ArrivalsReach(1));
    std::uint16_t length = 0;
    const std::uint8_t* answer = link->FetchAnswer(length);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer[0], 2);
}

// A target whose first AnswerArrived is held until released, so that the
// receive thread that calls it stands still; it notes the calling threads.
class HoldingTarget : public CRpcAnswerTarget {
public:
    void AnswerArrived() override
    {
        std::unique_lock lock(mutex_);
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
        if (threads_.size() == 1)
            changed_.wait(lock, [&] { return released_; });
    }
    bool WaitForCalls(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return threads_.size() >= count; });
    }
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;  // guards the fields below
    std::condition_variable changed_;
    std::vector<std::thread::id> threads_;
    bool released_ = false;
};

std::int64_t NsFromNow(std::chrono::milliseconds time)
{
    const auto moment = std::chrono::steady_clock::now() + time;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
}

// While the caller waits for its answer it reads the pipe itself: here the
// receive thread is held in its target, so only the caller can read.
TEST_F(FramehubLinkTest, TheCallerReadsItsAnswerFromThePipeWhileItWaits)
{
    ScriptedHub hub;
    hub.ServePipes();
    HoldingTarget holding;
    std::unique_ptr<CCommLinkWin> link(NewCommLinkWin());
    ASSERT_NE(link, nullptr);
    link->notification_target.store(&holding);
    ASSERT_TRUE(link->OpenLink("Test Rpc Zek", "RPC_DSP", "ZEK", 100, 101));
    const std::int32_t id = ClientId(hub);

    hub.Push(id, Block(101, {1}));
    ASSERT_TRUE(holding.WaitForCalls(1));
    const std::thread::id receive_thread = holding.threads()[0];
    ASSERT_NE(receive_thread, std::this_thread::get_id());
    std::uint16_t length = 0;
    ASSERT_NE(link->FetchAnswer(length), nullptr);

    hub.Push(id, Block(101, {2}));
    link->AwaitAnswer(NsFromNow(std::chrono::seconds(20)));
    const std::uint8_t* answer = link->FetchAnswer(length);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer[0], 2);
    ASSERT_EQ(holding.threads().size(), 2u);
    EXPECT_EQ(holding.threads()[1], std::this_thread::get_id()) << "told on the caller's thread";

    // Nothing comes: the wait ends at its deadline, and the receive thread
    // reads again once the caller no longer waits.
    link->AwaitAnswer(NsFromNow(std::chrono::milliseconds(50)));
    EXPECT_EQ(link->FetchAnswer(length), nullptr);
    holding.Release();
    hub.Push(id, Block(101, {3}));
    ASSERT_TRUE(holding.WaitForCalls(3));
    EXPECT_EQ(holding.threads()[2], receive_thread);
    answer = link->FetchAnswer(length);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer[0], 3);
}

TEST_F(FramehubLinkTest, APipeThatEndsLeavesTheLinkOnItsEvent)
{
    ScriptedHub hub;
    hub.ServePipes();
    auto link = OpenedLink();
    const std::int32_t id = ClientId(hub);
    hub.Push(id, Block(101, {1}));
    ASSERT_TRUE(ArrivalsReach(1));

    hub.EndPipes(id);
    // A caller that waits now finds the pipe ended (or gone) and does not wait for its deadline.
    link->AwaitAnswer(NsFromNow(std::chrono::hours(1)));
    hub.Push(id, Block(101, {2}));
    ASSERT_TRUE(ArrivalsReach(2)) << "queued and signalled on the event";
    std::uint16_t length = 0;
    ASSERT_NE(link->FetchAnswer(length), nullptr);
    const std::uint8_t* answer = link->FetchAnswer(length);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer[0], 2);
}

// The hub is started by D-Bus activation, killed, and started again by the next operation.
TEST_F(FramehubLinkTest, ActivatedHubIsStartedAgainAfterItWasKilled)
{
    // The temporary stream is closed at the end of this statement, so the service file is complete
    // before the client's constructor makes the bus look for it.
    std::ofstream(env.service_dir() / (std::string(kHubName) + ".service"))
        << "[D-BUS Service]\nName=" << kHubName << "\nExec=" << (testsupport::BuildBin() / "linkcore-test-hub").string()
        << " 32\n";
    zek::ZekLinkClient client(zek::kCallwire32, "Test Rpc Zek", "ZEK", 100, 101);
    ASSERT_TRUE(bus.NameHasOwner(kHubName));
    std::uint8_t block[16];
    ASSERT_EQ(client.ReadParameter(block), rpc::kRpcOk);
    EXPECT_EQ(block[15], 16);

    const auto pid = bus.NameOwnerPid(kHubName);
    ASSERT_TRUE(pid);
    // SIGKILL leaves the hub no chance to sign off; the bus gives up the name when it sees the
    // connection close, hence the wait.
    ASSERT_EQ(::kill(*pid, SIGKILL), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !bus.NameHasOwner(kHubName); }));

    // Cleared so that bytes of the first read cannot pass for the answer of the second.
    std::memset(block, 0, sizeof block);
    ASSERT_EQ(client.ReadParameter(block), rpc::kRpcOk);
    EXPECT_EQ(block[0], 1);
    EXPECT_NE(bus.NameOwnerPid(kHubName), pid);
}

}  // namespace
