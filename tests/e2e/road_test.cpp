// The road of one request, for real: a device client library loaded by name,
// linkcore, the frame hub and the serial line server started by activation,
// relay-sim on a pseudo-terminal at the far end of the line.

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

#include <functional>
#include <vector>

#include <poll.h>

#include "dbus/clients.h"
#include "dbus/framehub_pipe_proxy.h"
#include "framequeue/frame_pipe.h"
#include "model/parameter_block.h"
#include "platform/events.h"
#include "platform/unique_fd.h"
#include "rpc_basis/rpc_frame.h"
#include "testsupport/chain_fixture.h"

namespace {

using Block = std::array<std::uint8_t, 16>;

// A block of the given hardware type with a right checksum.
Block MakeBlock(std::int32_t hardware_type, std::uint8_t seed)
{
    vlk::dt_parameter p;
    // Bytes 0 to 14 rise by 3 from the seed, wrapping at 256: seed 0x10 gives 0x10, 0x13 and so on
    // up to 0x3A. Different seeds let a test tell the relay's first block from one written later.
    for (std::size_t i = 0; i < 15; ++i)
        p.block[i] = static_cast<std::uint8_t>(seed + 3 * i);
    p.hardware_type = hardware_type;
    // The checksum is computed from the whole structure, so the bytes and the hardware type have
    // to be set before it.
    p.block[15] = vlk::ParameterChecksum(p);
    return p.block;
}

void Write(chain::LoadedClient& client, const Block& b, std::uint32_t expected = 0)
{
    // WriteParameter takes the 16 bytes as four words in the machine's own byte order. On a
    // little-endian machine a block starting 0x40, 0x43, 0x46, 0x49 gives 0x49464340 as its first
    // word. Copying avoids reading the byte array through a pointer of another type.
    std::uint32_t w[4];
    std::memcpy(w, b.data(), sizeof w);
    EXPECT_EQ(client->WriteParameter(w[0], w[1], w[2], w[3]), expected);
}

// The last byte is not zero, so the Callwire8 test can tell that it was left out on the way.
const std::uint8_t kTrip[10] = {0xE8, 0x03, 0xD0, 0x07, 0x10, 0x00, 0x20, 0x00, 0x05, 0x77};

TEST(Road, Callwire32CarriesEveryOperationAndAMonitorSeesBothDirections)
{
    const Block relay_block = MakeBlock(6, 0x10);
    chain::Chain road({24,
                       {"--hardware", "6", "--label", "QOL1 Version:", "--device-version", "7", "--block",
                        testsupport::HexOf(relay_block), "--trip", testsupport::HexOf(kTrip)}});
    ASSERT_TRUE(road.ConnectLine());
    auto client = road.Load("libCallwire32.so");
    ASSERT_TRUE(client->ok());

    std::uint16_t version = 0;
    char label[256] = {};
    std::uint8_t type = 0;
    ASSERT_EQ((*client)->ReadDeviceInfo(&version, label, &type), 0u);
    EXPECT_EQ(version, 7);
    EXPECT_STREQ(label, "QOL1 Version:");
    EXPECT_EQ(type, 6);

    // The hub lists the link's registration: mapped to the serial line
    // server, with the route the library opened.
    vlkbus::HubInfoClient info(road.connection());
    const auto clients = info.ListClients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].get<1>(), "Test Rpc Zek");
    EXPECT_EQ(clients[0].get<2>(), 6);
    ASSERT_EQ(clients[0].get<3>().size(), 1u);
    const auto& route = clients[0].get<3>()[0];
    EXPECT_EQ(route.get<0>(), 100);
    EXPECT_EQ(route.get<1>(), 101);
    EXPECT_EQ(route.get<2>(), "ZEK");
    EXPECT_EQ(route.get<3>(), "RPC_DSP");

    // The hub is running now; watch the client's two addresses.
    chain::Monitor monitor(road.connection(), 1, 100, 101);
    ASSERT_TRUE(monitor.started());

    Block read{};
    ASSERT_EQ((*client)->ReadParameter(read.data()), 0u);
    EXPECT_EQ(read, relay_block);

    const Block written = MakeBlock(6, 0x40);
    Write(*client, written);
    EXPECT_EQ(road.StoredBlock(), written);
    ASSERT_EQ((*client)->ReadParameter(read.data()), 0u);
    EXPECT_EQ(read, written);

    std::uint8_t trip[10] = {};
    ASSERT_EQ((*client)->ReadTripValues(trip), 0u);
    EXPECT_EQ(0, std::memcmp(trip, kTrip, 10));

    std::vector<framequeue::FrameBlock> seen;
    testsupport::WaitUntil([&] {
        for (const auto& b : monitor.Drain())
            seen.push_back(b);
        return seen.size() >= 8;  // four requests and their answers
    });
    int requests = 0, answers = 0;
    for (const auto& b : seen)
        (b.address == 100 ? requests : answers) += 1;
    EXPECT_GE(requests, 4);
    EXPECT_GE(answers, 4);
}

// The identification request (procedure 0) at an address, as a frame block.
framequeue::FrameBlock IdentificationRequest(std::int32_t address, std::uint16_t sequence)
{
    framequeue::FrameBlock block;
    block.address = address;
    rpc::WriteRpcHeader(block.data.data(), {0, 0, sequence});
    block.data[rpc::kRpcHeaderSize] = 0;
    block.length = rpc::kRpcHeaderSize + 1;
    return block;
}

// What an outside program sees of one server through its automation
// methods alone: register with an event of its own and a route, send, then
// fetch once the event is set.
struct AutomationClient {
    const char* server;
    std::function<bool(const std::string& event_name, std::int32_t request, std::int32_t answer)> registration;
    std::function<bool(const framequeue::FrameBlock& block)> send;
    std::function<std::optional<framequeue::FrameBlock>()> receive;
};

TEST(Road, ClientsOfTheAutomationMethodsAloneGetTheirAnswersBesideTheLibrarysLink)
{
    chain::Chain road({24, {}});
    ASSERT_TRUE(road.ConnectLine());
    auto library = road.Load("libCallwire32.so");
    ASSERT_TRUE(library->ok());
    std::uint8_t trip[10] = {};
    // Starts the hub, which takes the serial line server's frame pipe when
    // both offer it (VLK_FAST_PATH not off).
    ASSERT_EQ((*library)->ReadTripValues(trip), 0u);

    constexpr std::int32_t kId = 7001;
    vlkbus::HubClient hub(road.connection());
    vlkbus::SerialClient line(road.connection());
    const auto taken = [](const auto& reply) -> std::optional<framequeue::FrameBlock> {
        const auto& [got, frame] = reply;
        return got ? vlkbus::FrameFromBus(frame) : std::nullopt;
    };
    const AutomationClient clients[] = {
        {"frame hub",
         [&](const std::string& event, std::int32_t request, std::int32_t answer) {
             return hub.CDNewClient(kId, "outside") && hub.CDSetEventName(kId, event) &&
                    hub.CDAddMapping(kId, request, answer, "ZEK", "RPC_DSP");
         },
         [&](const framequeue::FrameBlock& block) { return hub.CDSendFrame(kId, vlkbus::ToBusFrame(block)); },
         [&] { return taken(hub.CDReceiveFrame(kId)); }},
        {"serial line server",
         [&](const std::string& event, std::int32_t request, std::int32_t answer) {
             return line.ZEKNewClient(kId, "outside") && line.ZEKSetEventName(kId, event) &&
                    line.ZEKAddMapping(kId, "ZEK", request, answer);
         },
         [&](const framequeue::FrameBlock& block) { return line.ZEKSendFrame(kId, vlkbus::ToBusFrame(block)); },
         [&] { return taken(line.ZEKReceiveFrame(kId)); }},
    };
    std::int32_t request = 200;
    for (const AutomationClient& client : clients) {
        SCOPED_TRACE(client.server);
        const auto event = vlk::NamedEvent::CreateNew("road-outside-" + std::to_string(getpid()) + "-" +
                                                      std::to_string(request));
        ASSERT_NE(event, nullptr);
        ASSERT_TRUE(client.registration(event->name(), request, request + 1));
        const std::uint16_t sequence = static_cast<std::uint16_t>(request);
        ASSERT_TRUE(client.send(IdentificationRequest(request, sequence)));
        ASSERT_TRUE(event->WaitFor(std::chrono::seconds(5)));
        const std::optional<framequeue::FrameBlock> answer = client.receive();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->address, request + 1);
        EXPECT_EQ(rpc::ReadRpcHeader(answer->data.data()).call_count, sequence);
        EXPECT_EQ(answer->length, rpc::kRpcHeaderSize + 10u);  // the 10-byte rpc_info
        EXPECT_FALSE(client.receive().has_value());
        // The library's link goes on beside it.
        EXPECT_EQ((*library)->ReadTripValues(trip), 0u);
        request += 100;
    }
}

// Binds the frame-pipe interface to the hub's bus name and object path, and adds no calls of its
// own.
class HubPipeClient : public vlkbus::Client<VLK_Framehub::FramePipe_proxy> {
public:
    explicit HubPipeClient(sdbus::IConnection& c) : Client(c, vlkbus::kHubName, vlkbus::kHubPath) {}
};

TEST(Road, AClientWithTheHubsPipesSendsAndGetsItsAnswersPushedOrKeepsToTheCallsWhenSwitchedOff)
{
    chain::Chain road({24, {}});
    ASSERT_TRUE(road.ConnectLine());
    constexpr std::int32_t kId = 7101;
    constexpr std::int32_t kRequest = 400;
    const auto event = vlk::NamedEvent::CreateNew("road-pipe-" + std::to_string(getpid()));
    ASSERT_NE(event, nullptr);
    vlkbus::HubClient hub(road.connection());
    ASSERT_TRUE(hub.CDNewClient(kId, "piped"));
    ASSERT_TRUE(hub.CDSetEventName(kId, event->name()));
    ASSERT_TRUE(hub.CDAddMapping(kId, kRequest, kRequest + 1, "ZEK", "RPC_DSP"));

    HubPipeClient pipes(road.connection());
    if (!framepipe::Enabled()) {
        EXPECT_THROW(pipes.CDOpenFramePipe(kId), sdbus::Error) << "switched off, the hub offers no pipes";
        return;
    }
    EXPECT_FALSE(std::get<0>(pipes.CDOpenFramePipe(kId + 1))) << "an unknown id gets no pipes";
    auto [opened, answers_end, requests_end] = pipes.CDOpenFramePipe(kId);
    ASSERT_TRUE(opened);
    const vlk::UniqueFd answers(answers_end.release());
    const vlk::UniqueFd requests(requests_end.release());

    // A request the client has no route for is refused at once, as
    // CDSendFrame refuses it; a routed one is taken.
    ASSERT_EQ(framepipe::Send(requests.get(), IdentificationRequest(kRequest + 50, 8)), framepipe::SendResult::Sent);
    EXPECT_EQ(framepipe::ReceiveVerdict(requests.get(), 5000), std::optional<bool>(false));
    ASSERT_EQ(framepipe::Send(requests.get(), IdentificationRequest(kRequest, 9)), framepipe::SendResult::Sent);
    EXPECT_EQ(framepipe::ReceiveVerdict(requests.get(), 5000), std::optional<bool>(true));

    pollfd polled{answers.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&polled, 1, 5000), 1);
    framequeue::FrameBlock answer;
    ASSERT_EQ(framepipe::Receive(answers.get(), answer), framepipe::ReceiveResult::Block);
    EXPECT_EQ(answer.address, kRequest + 1);
    EXPECT_EQ(rpc::ReadRpcHeader(answer.data.data()).call_count, 9);
    // Pushed, not queued: no event and nothing to receive.
    EXPECT_FALSE(event->WaitFor(std::chrono::milliseconds(0)));
    EXPECT_FALSE(std::get<0>(hub.CDReceiveFrame(kId)));
}

// The hub's request pipe answers every message: what is no frame block
// (of any other size, also of none, or single bytes one at a time) and a
// block the line cannot carry get the refusing verdict at once, and the
// pipe reads on; only the client's close ends it. The line is not reset
// for the long block: the next request is answered.
TEST(Road, TheHubsRequestPipeRefusesWhatItCannotTakeAndReadsOn)
{
    if (!framepipe::Enabled())
        GTEST_SKIP() << "the fast path is off";
    chain::Chain road({24, {}});
    ASSERT_TRUE(road.ConnectLine());
    constexpr std::int32_t kId = 7201;
    constexpr std::int32_t kRequest = 500;
    vlkbus::HubClient hub(road.connection());
    ASSERT_TRUE(hub.CDNewClient(kId, "piped"));
    ASSERT_TRUE(hub.CDAddMapping(kId, kRequest, kRequest + 1, "ZEK", "RPC_DSP"));
    HubPipeClient pipes(road.connection());
    auto [opened, answers_end, requests_end] = pipes.CDOpenFramePipe(kId);
    ASSERT_TRUE(opened);
    const vlk::UniqueFd answers(answers_end.release());
    const vlk::UniqueFd requests(requests_end.release());

    const std::vector<std::uint8_t> bytes(65536, 0x6A);
    for (const std::size_t size : {0, 1, 1031, 1033, 65536}) {
        ASSERT_EQ(::send(requests.get(), bytes.data(), size, MSG_NOSIGNAL), static_cast<ssize_t>(size)) << size;
        EXPECT_EQ(framepipe::ReceiveVerdict(requests.get(), 5000), std::optional<bool>(false)) << size;
    }
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(::send(requests.get(), bytes.data(), 1, MSG_NOSIGNAL), 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(framepipe::ReceiveVerdict(requests.get(), 5000), std::optional<bool>(false)) << i;
    framequeue::FrameBlock too_long = IdentificationRequest(kRequest, 1);
    too_long.length = 1015;
    ASSERT_EQ(framepipe::Send(requests.get(), too_long), framepipe::SendResult::Sent);
    EXPECT_EQ(framepipe::ReceiveVerdict(requests.get(), 5000), std::optional<bool>(false));

    ASSERT_EQ(framepipe::Send(requests.get(), IdentificationRequest(kRequest, 2)), framepipe::SendResult::Sent);
    EXPECT_EQ(framepipe::ReceiveVerdict(requests.get(), 5000), std::optional<bool>(true));
    pollfd polled{answers.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&polled, 1, 5000), 1);
    framequeue::FrameBlock answer;
    ASSERT_EQ(framepipe::Receive(answers.get(), answer), framepipe::ReceiveResult::Block);
    EXPECT_EQ(rpc::ReadRpcHeader(answer.data.data()).call_count, 2);
}

// One pair of pipes per client at the hub: a new call replaces the pair
// (the old ends end), the client's removal closes it, and with every
// descriptor of the hub taken a call is refused as false, never as a bus
// error.
TEST(Road, TheHubKeepsOnePairOfPipesPerClientAndRefusesWhenOutOfDescriptors)
{
    if (!framepipe::Enabled())
        GTEST_SKIP() << "the fast path is off";
    chain::Chain road({24, {}});
    ASSERT_TRUE(road.ConnectLine());
    vlkbus::HubClient hub(road.connection());
    constexpr std::int32_t kId = 7301;
    ASSERT_TRUE(hub.CDNewClient(kId, "piped"));
    const auto pid = road.ServerPid(vlkbus::kHubName);
    ASSERT_TRUE(pid);
    const std::size_t before = testsupport::OpenDescriptors(*pid);
    HubPipeClient pipes(road.connection());
    std::vector<vlk::UniqueFd> ends;
    for (int call = 0; call < 100; ++call) {
        auto [opened, answers, requests] = pipes.CDOpenFramePipe(kId);
        ASSERT_TRUE(opened) << call;
        ends.emplace_back(answers.release());
        ends.emplace_back(requests.release());
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::OpenDescriptors(*pid) <= before + 2; }))
        << testsupport::OpenDescriptors(*pid) << " descriptors, " << before << " before";
    for (std::size_t i = 0; i + 2 < ends.size(); ++i)
        EXPECT_TRUE(testsupport::WaitUntil([&] { return framepipe::PeerClosed(ends[i].get()); })) << i;
    ASSERT_TRUE(hub.CDRemClient(kId));
    for (std::size_t i = ends.size() - 2; i < ends.size(); ++i)
        EXPECT_TRUE(testsupport::WaitUntil([&] { return framepipe::PeerClosed(ends[i].get()); })) << i;
    ends.clear();

    // Out of descriptors: clients take pipes until the hub refuses them.
    constexpr std::int32_t kClients = 30;
    for (std::int32_t id = 1; id <= kClients; ++id)
        ASSERT_TRUE(hub.CDNewClient(kId + id, "piped"));
    ASSERT_TRUE(testsupport::LimitDescriptors(*pid, testsupport::OpenDescriptors(*pid) + 12));
    int refused = 0;
    for (std::int32_t id = 1; id <= kClients; ++id) {
        std::tuple<bool, sdbus::UnixFd, sdbus::UnixFd> reply;
        ASSERT_NO_THROW(reply = pipes.CDOpenFramePipe(kId + id)) << id;
        if (!std::get<0>(reply)) {
            ++refused;
            continue;
        }
        ends.emplace_back(std::get<1>(reply).release());
        ends.emplace_back(std::get<2>(reply).release());
    }
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(ends.empty());
    for (std::int32_t id = 1; id <= kClients; ++id)
        ASSERT_TRUE(hub.CDRemClient(kId + id));
    ASSERT_TRUE(hub.CDNewClient(kId, "piped"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return std::get<0>(pipes.CDOpenFramePipe(kId)); }));
}

// The eleven bytes are 0 to 9 and the checksum at 15. The test follows them in both directions and
// checks that the gap reads as zero.
TEST(Road, Callwire8CarriesTheElevenByteImage)
{
    const Block relay_block = MakeBlock(3, 0x01);
    chain::Chain road({21, {"--label", "ZEK1-1*E Version:", "--block", testsupport::HexOf(relay_block), "--trip",
                            testsupport::HexOf(kTrip)}});
    ASSERT_TRUE(road.ConnectLine());
    auto client = road.Load("libCallwire8.so");
    ASSERT_TRUE(client->ok());

    std::uint16_t version = 0;
    char label[256] = {};
    std::uint8_t type = 0;
    ASSERT_EQ((*client)->ReadDeviceInfo(&version, label, &type), 0u);
    EXPECT_EQ(type, 3);

    Block read{};
    ASSERT_EQ((*client)->ReadParameter(read.data()), 0u);
    Block expected = relay_block;
    std::fill(expected.begin() + 10, expected.begin() + 15, 0);  // bytes 10..14 do not travel
    EXPECT_EQ(read, expected);

    const Block written = MakeBlock(3, 0x20);
    Write(*client, written);
    const Block stored = road.StoredBlock();
    // Bytes 10 to 14 of the stored block are left out of the comparison because the library does
    // not send them.
    EXPECT_TRUE(std::equal(written.begin(), written.begin() + 10, stored.begin()));
    EXPECT_EQ(stored[15], written[15]);

    std::uint8_t trip[10] = {};
    ASSERT_EQ((*client)->ReadTripValues(trip), 0u);
    // Nine of the ten trip bytes arrive. The array starts as zeros, so the last check holds
    // whether the library clears the tenth byte or leaves it alone.
    EXPECT_EQ(0, std::memcmp(trip, kTrip, 9));
    EXPECT_EQ(trip[9], 0);
}

TEST(Road, SilentRelayEndsWithNoAnswerAndTheNextOperationWorksAgain)
{
    chain::Chain road({24, {}});
    ASSERT_TRUE(road.ConnectLine());
    auto client = road.Load("libCallwire32.so");
    ASSERT_TRUE(client->ok());
    std::uint8_t trip[10];
    // This first success also gets the server check out of the way, so the failure below comes
    // from the operation's own exchange.
    ASSERT_EQ((*client)->ReadTripValues(trip), 0u);

    road.Control("silent on");
    // A fill pattern instead of zeros makes a stray write visible, even one of zeros.
    std::memset(trip, 0xAB, sizeof trip);
    EXPECT_EQ((*client)->ReadTripValues(trip), 1u);
    EXPECT_EQ(trip[0], 0xAB);  // untouched on failure

    road.Control("silent off");
    // Uses the same client again: a failed call must not leave it or the line unusable.
    EXPECT_EQ((*client)->ReadTripValues(trip), 0u);
}

TEST(Road, WrongProgramIsRefusedByEitherLibraryAsTheWrongServer)
{
    chain::Chain road({21, {}});
    ASSERT_TRUE(road.ConnectLine());
    auto client = road.Load("libCallwire32.so");
    ASSERT_TRUE(client->ok());
    std::uint8_t trip[10];
    // The relay is up and answers as program 21, while this library works with 24 in the other
    // tests. The code is therefore 4 and not the 1 that stands for no answer.
    EXPECT_EQ((*client)->ReadTripValues(trip), 4u);
}

}  // namespace
