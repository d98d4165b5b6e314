// The hub core against the scripted line server: registration, the caller
// check, routing, delivery, monitors, reference counts, stopping proxies and
// shutting down.

#include <malloc.h>

#include <filesystem>
#include <functional>

#include "hub_fixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Drives one CHubCore inside the test process and judges it by three outside traces: the return
// values of its calls, the scripted server's log of received calls, and the counters of the
// recording host. Tests name the calling process with `owner` or `other`, so ownership can be
// checked without a second process. Calls to the server run behind the hub's back, so a test
// flushes them or waits for a log entry before it counts. Blocks carry a small number in their
// first data byte, which tells later which of them got through. The memory tests compare
// allocation totals taken before and after a load.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace framehub_test {
namespace {

// Bytes that the process holds allocated now.
std::size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers put their own allocator in place of malloc, so the figures of glibc's
    // allocator would miss the program's blocks.
    return __sanitizer_get_current_allocated_bytes();
#else
    // `uordblks` covers blocks in use in the arenas; blocks that malloc maps directly are counted
    // apart in `hblkhd`. Without the second figure a large allocation would go unnoticed.
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Starts the hub with the line server as default mapping, so that a client from AddClient is
// attached to that server unless the test remaps it.
class HubCoreTest : public HubFixture {
protected:
    void SetUp() override
    {
        StartHub();
        ASSERT_TRUE(core_->SetDefaultMapping(framehub::kLineServerIndex));
    }

    // Waits for the event and fetches the block that came with it.
    bool ReceiveSignalled(const Caller& caller, std::int32_t id, const TestEvent& event, framequeue::FrameBlock& out)
    {
        // The order matters: the block is fetched only once the event was signalled, so a hub that
        // queues a block without signalling fails here after 20 seconds, with `out` untouched.
        return event.event->WaitFor(std::chrono::seconds(20)) && core_->CDReceiveFrame(caller, id, out);
    }
};

// An id is unique among clients whichever process asks, so `other` cannot take 5 either. Monitors
// have an id space of their own, in which 5 is still free once.
TEST_F(HubCoreTest, DuplicateIdsAreRefusedAndClientsAndMonitorsMayShareAnId)
{
    EXPECT_TRUE(core_->CDNewClient(owner, 5, "first"));
    EXPECT_FALSE(core_->CDNewClient(owner, 5, "second"));
    EXPECT_FALSE(core_->CDNewClient(other, 5, "third"));
    EXPECT_TRUE(core_->MonitorNewClient(owner, 5, "watcher"));
    EXPECT_FALSE(core_->MonitorNewClient(owner, 5, "watcher again"));

    const auto clients = core_->Clients();
    // ASSERT instead of EXPECT, since the next line reads element 0 of the list.
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].name, "first");
    EXPECT_EQ(core_->MonitorCount(), 1u);
    // A refused registration stores no mapping for its name.
    core_->FlushStoredMappings();
    // Reads the stored mappings past the hub's own interface. The flush before it makes the
    // missing names mean "not stored" rather than "not yet written".
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, framehub::CMappingStore::kClientMappingKey, true, key),
              vlk::RegStatus::Ok);
    EXPECT_TRUE(key.HasValue("first"));
    EXPECT_FALSE(key.HasValue("second"));
    EXPECT_FALSE(key.HasValue("third"));
}

// A registration loop of clients that never make their events leaves none behind.
TEST_F(HubCoreTest, AnEventTheHubCreatedGoesWithItsRegistration)
{
    // A fresh GUID keeps the name apart from events of other runs, whose files would spoil the
    // existence checks.
    const std::string made = "hub-made-" + framehub::NewGuidText();
    const auto file = [](const std::string& name) {
        // glibc keeps the semaphore "/x" as the file /dev/shm/sem.x; `substr(1)` drops the leading
        // slash of the system name.
        return std::filesystem::path("/dev/shm/sem." + vlk::NamedEvent::SystemName(name).substr(1));
    };
    ASSERT_TRUE(core_->CDNewClient(owner, 5, "client"));
    ASSERT_TRUE(core_->CDSetEventName(owner, 5, made));
    EXPECT_TRUE(std::filesystem::exists(file(made)));
    ASSERT_TRUE(core_->CDSetEventName(owner, 5, made)) << "the same name again keeps it";
    EXPECT_TRUE(std::filesystem::exists(file(made)));
    // Changing the name must release the earlier event at once, not only when the client goes.
    // Otherwise a client that keeps renaming would pile up files.
    ASSERT_TRUE(core_->CDSetEventName(owner, 5, made + "-other"));
    EXPECT_FALSE(std::filesystem::exists(file(made))) << "replaced by another event";
    ASSERT_TRUE(core_->CDRemClient(owner, 5));
    EXPECT_FALSE(std::filesystem::exists(file(made + "-other")));

    // Monitors follow the same ownership rule, checked with the first name, which is free again by
    // now.
    ASSERT_TRUE(core_->MonitorNewClient(owner, 6, "monitor"));
    ASSERT_TRUE(core_->MonitorSetEventName(owner, 6, made));
    ASSERT_TRUE(core_->MonitorRemClient(owner, 6));
    EXPECT_FALSE(std::filesystem::exists(file(made)));

    // An event the client made stays the client's.
    TestEvent own;
    // TestEvent has created the semaphore before the hub hears its name, so the hub merely opens
    // it and must leave the file in place. TestEvent's destructor unlinks it.
    ASSERT_TRUE(core_->CDNewClient(owner, 7, "client"));
    ASSERT_TRUE(core_->CDSetEventName(owner, 7, own.name));
    ASSERT_TRUE(core_->CDRemClient(owner, 7));
    EXPECT_TRUE(std::filesystem::exists(file(own.name)));
}

// Each call taking an id runs twice: by a foreign process with ids that exist, and by the owner
// with ids that don't. Both must answer false and leave the tables as they were.
TEST_F(HubCoreTest, ForeignAndUnknownIdsAreRefusedWithoutEffect)
{
    TestEvent event;
    AddClient(owner, 5, "client", 100, 101, event);
    ASSERT_TRUE(core_->MonitorNewClient(owner, 6, "monitor"));
    ASSERT_TRUE(core_->MonitorSetEventName(owner, 6, event.name));
    // The hub passes mappings on to the server asynchronously. Waiting here makes sure that the
    // one legitimate entry is there before the refused calls begin.
    ASSERT_TRUE(server_->WaitForCall("ZEKAddMapping " + kHubIdText + " dest 100 101"));

    framequeue::FrameBlock block;
    const framequeue::FrameBlock outbound = Block(100);
    const auto bytes = outbound.ToBytes();
    struct Case {
        // Every entry gets both ids and ignores the one that is not of its kind, so one loop can
        // serve client and monitor calls alike.
        const char* name;
        std::function<bool(const Caller&, std::int32_t client, std::int32_t monitor)> call;
    };
    const Case cases[] = {
        {"CDRemClient", [&](const Caller& c, auto id, auto) { return core_->CDRemClient(c, id); }},
        {"CDAddMapping",
         [&](const Caller& c, auto id, auto) { return core_->CDAddMapping(c, id, 300, 301, "d", "c"); }},
        {"CDRemMapping", [&](const Caller& c, auto id, auto) { return core_->CDRemMapping(c, id, 100, 101); }},
        {"CDSetEventName", [&](const Caller& c, auto id, auto) { return core_->CDSetEventName(c, id, event.name); }},
        {"CDSendFrame",
         [&](const Caller& c, auto id, auto) { return core_->CDSendFrame(c, id, framequeue::kFrameTypeWord, bytes); }},
        {"CDReceiveFrame", [&](const Caller& c, auto id, auto) { return core_->CDReceiveFrame(c, id, block); }},
        {"MonitorRemClient", [&](const Caller& c, auto, auto id) { return core_->MonitorRemClient(c, id); }},
        {"MonitorStartMonitoring",
         [&](const Caller& c, auto, auto id) { return core_->MonitorStartMonitoring(c, id, 1, 2); }},
        {"MonitorStop", [&](const Caller& c, auto, auto id) { return core_->MonitorStop(c, id); }},
        {"MonitorSetEventName",
         [&](const Caller& c, auto, auto id) { return core_->MonitorSetEventName(c, id, event.name); }},
        {"MonitorReceiveFrame",
         [&](const Caller& c, auto, auto id) { return core_->MonitorReceiveFrame(c, id, block); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Client 5 and monitor 6 exist and belong to `owner`; only the process differs, so a true
        // here would mean that the caller was not compared.
        EXPECT_FALSE(c.call(other, 5, 6)) << "foreign process";
        EXPECT_FALSE(c.call(owner, 77, 78)) << "unknown id";
    }

    // Nothing reached the server or changed the tables.
    core_->FlushServerCalls();
    // CountOf compares whole texts, so each line below names exactly the call that a wrongly
    // accepted entry of the table would have caused.
    EXPECT_EQ(server_->CountOf("ZEKSendFrame " + kHubIdText), 0);
    EXPECT_EQ(server_->CountOf("ZEKRemMapping " + kHubIdText + " 100 101"), 0);
    EXPECT_EQ(server_->CountOf("ZEKAddMapping " + kHubIdText + " d 300 301"), 0);
    EXPECT_EQ(core_->ClientCount(), 1u);
    EXPECT_EQ(core_->MonitorCount(), 1u);
    // The owner still acts on both.
    EXPECT_TRUE(Send(owner, 5, outbound));
    // The successes come last because the removals end the registrations. They also show that the
    // refused removals and the refused stop did no harm.
    EXPECT_TRUE(core_->MonitorStartMonitoring(owner, 6, 1, 2));
    EXPECT_TRUE(core_->CDRemClient(owner, 5));
    EXPECT_TRUE(core_->MonitorRemClient(owner, 6));
}

// Type word and size are checked independently: each refused case has one or both of them wrong,
// and only the pair 0x2000 with 1032 bytes passes.
TEST_F(HubCoreTest, SendFrameTakesOnlyAWholeBlockWithTypeWord0x2000)
{
    TestEvent event;
    AddClient(owner, 5, "client", 100, 101, event);
    const auto image = Block(100, 9).ToBytes();
    struct Case {
        const char* name;
        std::uint16_t type_word;
        std::size_t size;
        bool accepted;
    };
    const Case cases[] = {
        {"array of nothing", 0x2000, 1032, true},
        {"array of unsigned bytes", 0x2011, 1032, false},
        {"unsigned byte", 0x0011, 1032, false},
        {"empty", 0x0000, 1032, false},
        {"short array", 0x2000, 1031, false},
        {"long array", 0x2000, 1033, false},
        {"no array", 0x2000, 0, false},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes beyond the image stay 0. The 1031-byte case lacks the last byte of the image, and
        // the 1033-byte case is the whole image plus one zero byte.
        std::vector<std::uint8_t> bytes(c.size, 0);
        std::copy_n(image.begin(), std::min(c.size, image.size()), bytes.begin());
        EXPECT_EQ(core_->CDSendFrame(owner, 5, c.type_word, bytes), c.accepted);
        // Counts the accepted cases, one of seven, and so gives the number of server calls to wait
        // for.
        sent += c.accepted ? 1 : 0;
    }
    ASSERT_TRUE(server_->WaitForCall("ZEKSendFrame " + kHubIdText, sent));
    const auto frames = server_->SentFrames();
    // A refused case that still went out would show as a second frame or as different bytes.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].ToBytes(), image);
}

// Both clients hold the pair 100/101, and remapping 6 changes nothing but its server. The refusal
// of its frame therefore comes from the server and not from the address.
TEST_F(HubCoreTest, FramesLeaveOnlyForARequestAddressAtAServerWithWorkers)
{
    TestEvent event;
    AddClient(owner, 5, "line client", 100, 101, event);
    AddClient(owner, 6, "nowhere client", 100, 101, event);
    ASSERT_TRUE(core_->RemapClient(6, framehub::kNoServerIndex));

    EXPECT_TRUE(Send(owner, 5, Block(100, 1)));
    EXPECT_FALSE(Send(owner, 5, Block(101, 2))) << "an answer address is no request address";
    EXPECT_FALSE(Send(owner, 6, Block(100, 3))) << "\"No server\" carries no frames";

    ASSERT_TRUE(server_->WaitForCall("ZEKSendFrame " + kHubIdText));
    const auto frames = server_->SentFrames();
    ASSERT_EQ(frames.size(), 1u);
    // The first data byte identifies the block: 1 was the accepted one, while 2 and 3 were
    // refused.
    EXPECT_EQ(frames[0].data[0], 1);
}

// Delivery goes by server and answer address; the request address plays no part. Clients 1 and 2
// ask with 100 and 200 but both expect 101, so both get the block. Client 3 expects 102, and
// client 4 expects 101 but sits at another server.
TEST_F(HubCoreTest, AnAnswerReachesEveryClientOfItsServerThatAskedForItsAddress)
{
    TestEvent a_event, b_event, c_event, d_event;
    AddClient(owner, 1, "a", 100, 101, a_event);
    AddClient(owner, 2, "b", 200, 101, b_event);
    AddClient(owner, 3, "c", 100, 102, c_event);
    AddClient(owner, 4, "d", 100, 101, d_event);
    ASSERT_TRUE(core_->RemapClient(4, framehub::kNoServerIndex));
    core_->FlushServerCalls();  // the hub is registered at the server

    server_->Answer(kHubId, Block(101, 7));
    framequeue::FrameBlock a_block, b_block, other_block;
    ASSERT_TRUE(ReceiveSignalled(owner, 1, a_event, a_block));
    ASSERT_TRUE(ReceiveSignalled(owner, 2, b_event, b_block));
    EXPECT_EQ(a_block.ToBytes(), Block(101, 7).ToBytes());
    EXPECT_EQ(b_block.ToBytes(), Block(101, 7).ToBytes());
    // The first receive emptied this client's queue, so a second one must find nothing.
    EXPECT_FALSE(core_->CDReceiveFrame(owner, 1, a_block)) << "one copy per client";
    EXPECT_FALSE(core_->CDReceiveFrame(owner, 3, other_block)) << "another answer address";
    EXPECT_FALSE(core_->CDReceiveFrame(owner, 4, other_block)) << "attached to another server";
}

// Monitors see frames by address, whether or not the hub lets them through. Block 2 is refused for
// its unknown sender and is still recorded, while block 3 at address 300 lies outside the pair
// 100/101.
TEST_F(HubCoreTest, AMonitorSeesBothDirectionsAndFramesOfUnknownSenders)
{
    TestEvent client_event, monitor_event;
    AddClient(owner, 5, "client", 100, 101, client_event);
    ASSERT_TRUE(core_->MonitorNewClient(owner, 5, "monitor"));
    ASSERT_TRUE(core_->MonitorSetEventName(owner, 5, monitor_event.name));
    ASSERT_TRUE(core_->MonitorStartMonitoring(owner, 5, 100, 101));

    EXPECT_TRUE(Send(owner, 5, Block(100, 1)));
    EXPECT_FALSE(Send(owner, 99, Block(100, 2))) << "unknown client";
    EXPECT_FALSE(Send(owner, 5, Block(300, 3))) << "outside the filter";
    // The server must know the hub before it can answer. The flush also puts the answer after the
    // two sends, which the expected order 1, 2, 4 relies on.
    core_->FlushServerCalls();
    server_->Answer(kHubId, Block(101, 4));

    std::vector<int> seen;
    framequeue::FrameBlock block;
    // One signal may stand for several blocks, so the inner loop drains the queue before the next
    // wait. The time-out ends the outer loop, and a missing block then shows in the comparison
    // instead of hanging the test.
    while (seen.size() < 3 && monitor_event.event->WaitFor(std::chrono::seconds(20))) {
        while (core_->MonitorReceiveFrame(owner, 5, block))
            seen.push_back(block.data[0]);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));

    // Stopped, it keeps what it holds and gets nothing new.
    ASSERT_TRUE(Send(owner, 5, Block(100, 5)));
    // Block 5 is recorded before the stop and block 6 is sent after it, so the queue yields 5 and
    // is then empty. The client's own sending is not affected by the stop.
    ASSERT_TRUE(core_->MonitorStop(owner, 5));
    EXPECT_TRUE(Send(owner, 5, Block(100, 6)));
    ASSERT_TRUE(core_->MonitorReceiveFrame(owner, 5, block));
    EXPECT_EQ(block.data[0], 5);
    EXPECT_FALSE(core_->MonitorReceiveFrame(owner, 5, block));
}

// The event name is a precondition of monitoring. A refused start leaves the registration usable:
// the same monitor can start as soon as it has an event.
TEST_F(HubCoreTest, AMonitorWithoutEventCannotStartAndSeesNothing)
{
    TestEvent event;
    ASSERT_TRUE(core_->MonitorNewClient(owner, 5, "monitor"));
    EXPECT_FALSE(core_->MonitorStartMonitoring(owner, 5, 100, 101));
    // The address lies in the wanted pair, and a running monitor would record it even from an
    // unknown sender, so an empty queue proves that the start had no effect.
    EXPECT_FALSE(Send(owner, 99, Block(100)));
    framequeue::FrameBlock block;
    EXPECT_FALSE(core_->MonitorReceiveFrame(owner, 5, block));

    ASSERT_TRUE(core_->MonitorSetEventName(owner, 5, event.name));
    EXPECT_TRUE(core_->MonitorStartMonitoring(owner, 5, 100, 101));
}

// Entries for one pair are counted. The server is told of both additions, but of a removal only
// when the last entry for the pair goes: 2 adds, then 0 removals after client 1 and 1 after client
// 2.
TEST_F(HubCoreTest, TwoClientsOnOnePairShareOneServerEntry)
{
    TestEvent event;
    const std::string add = "ZEKAddMapping " + kHubIdText + " dest 100 101";
    const std::string remove = "ZEKRemMapping " + kHubIdText + " 100 101";
    AddClient(owner, 1, "a", 100, 101, event);
    AddClient(owner, 2, "b", 100, 101, event);
    core_->FlushServerCalls();
    EXPECT_EQ(server_->CountOf(add), 2) << "the server hears of every entry";
    EXPECT_EQ(server_->CountOf("ZEKNewClient " + kHubIdText + " VLK_FRAME_HUB"), 1);

    ASSERT_TRUE(core_->CDRemMapping(owner, 1, 100, 101));
    core_->FlushServerCalls();
    EXPECT_EQ(server_->CountOf(remove), 0);
    // Client 2 must not notice that client 1 withdrew the same pair.
    EXPECT_TRUE(Send(owner, 2, Block(100)));

    ASSERT_TRUE(core_->CDRemMapping(owner, 2, 100, 101));
    core_->FlushServerCalls();
    EXPECT_EQ(server_->CountOf(remove), 1);
    EXPECT_EQ(server_->CountOf("ZEKRemoveClient " + kHubIdText), 1) << "the proxy stopped";
    EXPECT_TRUE(core_->CDRemMapping(owner, 2, 100, 101)) << "no entry matches, the client exists";
    core_->FlushServerCalls();
    // The count stays at 1: removing an entry that is not there succeeds without telling the
    // server again.
    EXPECT_EQ(server_->CountOf(remove), 1);

    // Stopped: the proxy takes no frames any more.
    ASSERT_TRUE(core_->CDAddMapping(owner, 1, 300, 301, "dest", "comm"));
    EXPECT_FALSE(Send(owner, 2, Block(100)));
}

// Removing a client includes its entries, so no CDRemMapping is needed first. The host hears of
// the last registration only when clients and monitors are both gone.
TEST_F(HubCoreTest, RemovingAClientWithdrawsItsEntriesAndReportsTheLastOne)
{
    TestEvent event;
    AddClient(owner, 1, "a", 100, 101, event);
    ASSERT_TRUE(core_->MonitorNewClient(owner, 1, "monitor"));
    ASSERT_TRUE(core_->CDRemClient(owner, 1));
    core_->FlushServerCalls();
    EXPECT_EQ(server_->CountOf("ZEKRemMapping " + kHubIdText + " 100 101"), 1);
    EXPECT_EQ(host_.last_left, 0) << "a monitor is still registered";
    EXPECT_FALSE(Send(owner, 1, Block(100)));
    ASSERT_TRUE(core_->MonitorRemClient(owner, 1));
    // Read without waiting: the host has been told by the time MonitorRemClient returns.
    EXPECT_EQ(host_.last_left, 1);
    EXPECT_TRUE(core_->CDNewClient(owner, 1, "a")) << "a removed id can register again";
}

// A hub started by hand serves one client after another for as long as it
// runs; each brings a queue of 20 frame blocks, which must go with it.
TEST_F(HubCoreTest, RemovedClientsAndMonitorsLeaveNoMemoryBehind)
{
    constexpr int kComings = 256;
    // The data of one 20-block queue, used as the unit for the growth allowed below.
    constexpr std::size_t kRecordBytes = 20 * sizeof(framequeue::FrameBlock);
    TestEvent event;
    // One full coming and going of a client and a monitor. The event belongs to the test and is
    // used again each time, so it adds no growth of its own.
    const auto pass_through = [&](std::int32_t id) {
        ASSERT_TRUE(core_->CDNewClient(owner, id, "passing client"));
        ASSERT_TRUE(core_->CDSetEventName(owner, id, event.name));
        ASSERT_TRUE(core_->MonitorNewClient(owner, id, "passing monitor"));
        ASSERT_TRUE(core_->MonitorSetEventName(owner, id, event.name));
        ASSERT_TRUE(core_->CDRemClient(owner, id));
        ASSERT_TRUE(core_->MonitorRemClient(owner, id));
    };
    pass_through(0);  // the name's stored mapping is written on its first comings
    pass_through(0);
    const std::size_t before = AllocatedBytes();
    for (std::int32_t id = 1; id <= kComings; ++id)
        pass_through(id);
    const std::size_t after = AllocatedBytes();
    // The slack is 8 queues. A single queue left behind per coming would make 256, or 32 times the
    // bound. It is added to `before` because the unsigned difference would wrap if memory had
    // shrunk.
    EXPECT_LT(after, before + 8 * kRecordBytes) << "grew by " << (after - before) << " bytes";
}

// A client's queue of 20 blocks is made with its first answer: a client
// that got none holds no queue (ten thousand registered clients would
// otherwise hold 21 KiB each).
TEST_F(HubCoreTest, AClientHoldsNoAnswerQueueBeforeItsFirstAnswer)
{
    constexpr std::int32_t kClients = 64;
    constexpr std::size_t kQueueBytes = 20 * sizeof(framequeue::FrameBlock);
    TestEvent event;
    // The first client makes the hub set up its proxy and register at the server, so that this
    // one-time cost lies before the measurement.
    AddClient(owner, 1, "first", 100, 101, event);
    core_->FlushServerCalls();  // the hub is registered at the server
    const std::size_t before = AllocatedBytes();
    for (std::int32_t id = 2; id <= kClients + 1; ++id) {
        ASSERT_TRUE(core_->CDNewClient(owner, id, "client"));
        ASSERT_TRUE(core_->CDAddMapping(owner, id, 100, 101, "dest", "comm"));
    }
    core_->FlushServerCalls();
    const std::size_t registered = AllocatedBytes();
    // Allows 64 / 4 = 16 queues' worth for the records of 64 clients, far below the 64 queues that
    // making them at registration would cost.
    EXPECT_LT(registered - before, kClients * kQueueBytes / 4) << "grew by " << (registered - before) << " bytes";

    server_->Answer(kHubId, Block(101, 7));
    framequeue::FrameBlock block;
    // Waits for the client with the highest id, 65, since distribution runs on another thread.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return core_->CDReceiveFrame(owner, kClients + 1, block); }));
    EXPECT_EQ(block.data[0], 7);
    // Client 1 expects address 101 too, so 65 queues stand against a lower bound of 64.
    EXPECT_GE(AllocatedBytes() - registered, kClients * kQueueBytes) << "every client got its queue";
}

TEST_F(HubCoreTest, AConnectionLeavingTheBusTakesItsRegistrationsAlong)
{
    TestEvent event;
    AddClient(owner, 1, "a", 100, 101, event);
    AddClient(other, 2, "b", 200, 201, event);
    ASSERT_TRUE(core_->MonitorNewClient(owner, 1, "monitor"));

    // Registrations go by the bus name of the connection. Client 1 and monitor 1 belong to `owner`
    // and go; client 2 of `other` stays and keeps the proxy and the hub in use.
    core_->RemoveRegistrationsOf(owner.bus_name);
    core_->FlushServerCalls();
    EXPECT_EQ(server_->CountOf("ZEKRemMapping " + kHubIdText + " 100 101"), 1);
    ASSERT_EQ(core_->ClientCount(), 1u);
    EXPECT_EQ(core_->Clients()[0].id, 2);
    EXPECT_EQ(core_->MonitorCount(), 0u);
    EXPECT_EQ(host_.last_left, 0);

    core_->RemoveRegistrationsOf(other.bus_name);
    core_->FlushServerCalls();
    EXPECT_EQ(server_->CountOf("ZEKRemoveClient " + kHubIdText), 1) << "the last entry stopped the proxy";
    EXPECT_EQ(host_.last_left, 1);
}

// With an empty queue the call doesn't wait, and the caller's block keeps its contents: address 55
// is still there afterwards.
TEST_F(HubCoreTest, CDReceiveFrameWithNothingWaitingAnswersFalseAtOnce)
{
    TestEvent event;
    AddClient(owner, 1, "a", 100, 101, event);
    framequeue::FrameBlock block = Block(55);
    EXPECT_FALSE(core_->CDReceiveFrame(owner, 1, block));
    EXPECT_EQ(block.address, 55);
}

TEST_F(HubCoreTest, ShutdownWithAFullAnswerQueueGoesOnWithoutTheDistributionThread)
{
    // Holding the hub lock keeps the distribution thread and the receive
    // workers (here: another thread) from handing out, so the queue fills
    // up and refuses.
    auto lock = core_->Lock();
    // Filled from a thread of its own, since this thread holds the hub lock. The limit of 30 ends
    // the loop even if nothing is refused, and join() makes `put` readable here without a lock.
    int put = 0;
    std::thread([&] {
        while (put < 30 && core_->PutAnswer({framehub::kLineServerIndex, Block(101)}))
            ++put;
    }).join();
    ASSERT_LT(put, 30);
    // Called with the lock still held and the queue full. The distribution thread can make no room
    // in that state, so a shutdown that waited for it would hang.
    core_->Shutdown();
    EXPECT_EQ(core_->FindServer(framehub::kLineServerIndex), nullptr);
}

// A hung server: the hub's calls to it end by their time-out. Stopping the
// proxy while its server worker is inside such a call, then starting it
// again, sends new blocks and no block that was not in the queue.
class HungServerTest : public HubFixture {
protected:
    void SetUp() override
    {
        auto timing = FastTiming();
        // Shorter than the fixture's 5000 ms, so that a hung call ends soon, yet long enough for
        // the steps of the test to run while it hangs.
        timing.call_timeout = std::chrono::milliseconds(1000);
        StartHub(timing);
        ASSERT_TRUE(core_->SetDefaultMapping(framehub::kLineServerIndex));
    }
    // Runs even when an ASSERT has ended the test early, and before the members are destroyed, so
    // no send is still held when the core and the server go.
    void TearDown() override { server_->ReleaseSendFrames(); }
};

// Follows three blocks: 1 is in the hands of the server when the proxy stops, 3 is offered to the
// stopped proxy and refused, and 4 is sent after the restart. Only 1 and 4 may arrive, each once.
TEST_F(HungServerTest, ARestartedProxySendsOnlyQueuedBlocks)
{
    TestEvent event;
    AddClient(owner, 1, "a", 100, 101, event);
    server_->HoldSendFrames();
    ASSERT_TRUE(Send(owner, 1, Block(100, 1)));
    // From here on block 1 has left the queue and hangs inside the server call, which is the state
    // the stop has to meet.
    ASSERT_TRUE(server_->WaitForCall("ZEKSendFrame " + kHubIdText));

    // The last entry goes: the proxy stops while block 1 hangs at the server.
    ASSERT_TRUE(core_->CDRemMapping(owner, 1, 100, 101));
    EXPECT_FALSE(Send(owner, 1, Block(100, 3)));
    server_->ReleaseSendFrames();

    ASSERT_TRUE(core_->CDAddMapping(owner, 1, 100, 101, "dest", "comm"));
    ASSERT_TRUE(Send(owner, 1, Block(100, 4)));
    // Waits for the second send in the whole log; the first is the held one.
    ASSERT_TRUE(server_->WaitForCall("ZEKSendFrame " + kHubIdText, 2));
    std::vector<int> sent;
    for (const auto& block : server_->SentFrames())
        sent.push_back(block.data[0]);
    // A second 1 would mean that the worker sent its old block again after the restart, and a 3
    // that a refused block had been queued.
    EXPECT_EQ(sent, (std::vector<int>{1, 4}));
}

}  // namespace
}  // namespace framehub_test
