// The real uartgate program, black-box: started by D-Bus activation on a
// private bus, its far end a pseudo-terminal registered through
// "ExtraPorts", driven through its automation object.

#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <poll.h>

#include "codec_test_support.h"
#include "dbus/uartgate_pipe_proxy.h"
#include "framequeue/frame_pipe.h"
#include "platform/bus_callers.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "testsupport/testsupport.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"
#include "uartgate_proxy.h"

namespace uartgate::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path Program()
{
    return testsupport::BuildBin() / "uartgate";
}

// Gone, or a zombie that waits for its parent.
bool ProcessEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && line.compare(close + 2, 1, "Z") == 0;
}

class UartgateServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kSettingsKey, true, key), vlk::RegStatus::Ok);
        fs::create_symlink(pty_.slave_path(), line_);
        ASSERT_EQ(key.WriteString(kExtraPortsValue, line_.string()), vlk::RegStatus::Ok);
        // The server lists this machine's serial devices first, then the extra ports.
        pty_index_ = static_cast<std::int16_t>(FindSerialPorts().size());

        const auto reg = testsupport::Run({Program().string(), "/REGSERVER"});
        ASSERT_EQ(reg.status, 0) << reg.err;
        connection_ = sdbus::createSessionBusConnectionWithAddress(bus_.address());
        proxy_ = std::make_unique<UartgateProxy>(*connection_);
    }

    void TearDown() override
    {
        if (const auto pid = bus_.NameOwnerPid(kServerBusName)) {
            kill(*pid, SIGTERM);
            testsupport::WaitUntil([&] { return ProcessEnded(*pid); });
        }
    }

    // Activates the server (if needed) by a first call and returns its pid.
    pid_t ServerPid()
    {
        proxy_->ZEKHideApp();
        const auto pid = bus_.NameOwnerPid(kServerBusName);
        EXPECT_TRUE(pid.has_value());
        return pid.value_or(-1);
    }

    void AddStandardClient(std::int32_t id)
    {
        ASSERT_TRUE(proxy_->ZEKNewClient(id, "client"));
        ASSERT_TRUE(proxy_->ZEKAddMapping(id, "RPC_DSP", 100, 101));
    }

    bool Connect() { return proxy_->ZEKConnect(19200, pty_index_); }

    Bytes ReadAtRelay(std::size_t count)
    {
        const auto bytes = pty_.ReadMasterExactly(count, 20s);
        return Bytes(bytes.begin(), bytes.end());
    }

    void WriteAtRelay(const framequeue::FrameBlock& block)
    {
        const Bytes wire = WireImage(block);
        ASSERT_TRUE(pty_.WriteMaster({wire.begin(), wire.end()}));
    }

    // Runs the helper program: a call from a process other than this one.
    std::string CallFromElsewhere(std::vector<std::string> args)
    {
        args.insert(args.begin(), (testsupport::BuildBin() / "uartgate-test-caller").string());
        const auto result = testsupport::Run(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out.substr(0, result.out.find('\n'));
    }

    std::optional<std::uint32_t> StoredPortIndex()
    {
        vlk::RegistryKey key;
        std::uint32_t value = 0;
        if (vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kSettingsKey, false, key) != vlk::RegStatus::Ok ||
            key.ReadDword(kPortValue, value) != vlk::RegStatus::Ok)
            return std::nullopt;
        return value;
    }

    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_{env_.service_dir()};
    testsupport::PtyPair pty_;
    // The port's device path: a link to the pty's slave, which goes away as
    // the node of an unplugged adapter does. The pty's own number may be
    // handed to another program's new pty once this one is closed.
    const fs::path line_ = env_.root() / "line";
    std::int16_t pty_index_ = 0;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<UartgateProxy> proxy_;
};

TEST_F(UartgateServerTest, EveryMethodAndItsRefusals)
{
    framequeue::FrameBlock request = MakeBlock(100, {0, 0, 0, 0, 0});
    const struct {
        const char* what;
        std::function<bool()> call;
        bool expected;
    } steps[] = {
        {"register", [&] { return proxy_->ZEKNewClient(1, "hub"); }, true},
        {"register a taken id", [&] { return proxy_->ZEKNewClient(1, "other"); }, false},
        {"add a pair", [&] { return proxy_->ZEKAddMapping(1, "RPC_DSP", 100, 101); }, true},
        {"add the same pair", [&] { return proxy_->ZEKAddMapping(1, "RPC_DSP", 100, 101); }, true},
        {"send while the port is closed", [&] { return proxy_->ZEKSendFrame(1, MakeBusFrame(request)); }, false},
        {"connect a port beyond the list", [&] { return proxy_->ZEKConnect(19200, pty_index_ + 1); }, false},
        {"connect", [&] { return Connect(); }, true},
        {"send for an unknown id", [&] { return proxy_->ZEKSendFrame(9, MakeBusFrame(request)); }, false},
        {"send with the byte element type in the type word",
         [&] { return proxy_->ZEKSendFrame(1, MakeBusFrame(request, 0x2011)); }, false},
        {"send 1031 bytes", [&] { return proxy_->ZEKSendFrame(1, MakeBusFrame(request, 0x2000, 1031)); }, false},
        {"send 1033 bytes", [&] { return proxy_->ZEKSendFrame(1, MakeBusFrame(request, 0x2000, 1033)); }, false},
        {"send no array", [&] { return proxy_->ZEKSendFrame(1, BusFrame(0x2000, {})); }, false},
        {"send to an address that is only an answer address",
         [&] { return proxy_->ZEKSendFrame(1, MakeBusFrame(MakeBlock(101, {1}))); }, false},
        {"receive with nothing waiting", [&] { return std::get<0>(proxy_->ZEKReceiveFrame(1)); }, false},
        {"receive for an unknown id", [&] { return std::get<0>(proxy_->ZEKReceiveFrame(9)); }, false},
        {"set an event of an unknown id", [&] { return proxy_->ZEKSetEventName(9, "x"); }, false},
        {"add a pair to an unknown id", [&] { return proxy_->ZEKAddMapping(9, "", 100, 101); }, false},
        {"remove a pair of an unknown id", [&] { return proxy_->ZEKRemMapping(9, 100, 101); }, false},
        {"remove an unknown id", [&] { return proxy_->ZEKRemoveClient(9); }, false},
        {"send", [&] { return proxy_->ZEKSendFrame(1, MakeBusFrame(request)); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.call(), step.expected);
    }
    // Only the accepted frame reached the line.
    const Bytes expected = PreambleAndWireImage(request);
    EXPECT_EQ(ReadAtRelay(expected.size()), expected);
    EXPECT_TRUE(pty_.ReadMaster(64, 200ms).empty());

    const auto [received, frame] = proxy_->ZEKReceiveFrame(1);
    EXPECT_FALSE(received);
    EXPECT_EQ(frame.get<0>(), 0);
    EXPECT_TRUE(frame.get<1>().empty());

    // One copy of the pair was kept.
    EXPECT_TRUE(proxy_->ZEKRemMapping(1, 100, 101));
    EXPECT_FALSE(proxy_->ZEKRemMapping(1, 100, 101));
    ASSERT_TRUE(proxy_->ZEKAddMapping(1, "RPC_DSP", 100, 101));
    proxy_->ZEKDisconnect();
    EXPECT_FALSE(proxy_->ZEKSendFrame(1, MakeBusFrame(request)));
    EXPECT_TRUE(proxy_->ZEKRemoveClient(1));
    EXPECT_FALSE(proxy_->ZEKRemoveClient(1));
}

TEST_F(UartgateServerTest, DeliversToTwoClientsWithTheSameAnswerAddress)
{
    const std::string base = "uartgate-server-" + std::to_string(getpid()) + "-";
    std::vector<std::unique_ptr<vlk::NamedEvent>> events;
    for (std::int32_t id : {1, 2}) {
        AddStandardClient(id);
        events.push_back(vlk::NamedEvent::CreateOrOpen(base + std::to_string(id)));
        ASSERT_NE(events.back(), nullptr);
        ASSERT_TRUE(proxy_->ZEKSetEventName(id, base + std::to_string(id)));
    }
    ASSERT_TRUE(proxy_->ZEKNewClient(3, "elsewhere"));
    ASSERT_TRUE(proxy_->ZEKAddMapping(3, "RPC_DSP", 100, 102));
    ASSERT_TRUE(Connect());

    const framequeue::FrameBlock answer = MakeBlock(101, {0x00, 0x00, 0x01, 0x00, 0x6A});
    WriteAtRelay(answer);
    const auto image = answer.ToBytes();
    for (std::int32_t id : {1, 2}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(events[id - 1]->WaitFor(20s));
        const auto [received, frame] = proxy_->ZEKReceiveFrame(id);
        ASSERT_TRUE(received);
        EXPECT_EQ(frame.get<0>(), 0x2000);
        EXPECT_EQ(frame.get<1>(), std::vector<std::uint8_t>(image.begin(), image.end()));
        EXPECT_FALSE(std::get<0>(proxy_->ZEKReceiveFrame(id)));
    }
    EXPECT_FALSE(std::get<0>(proxy_->ZEKReceiveFrame(3)));
    for (std::int32_t id : {1, 2})
        vlk::NamedEvent::Unlink(base + std::to_string(id));
}

class FramePipeClient : public vlkbus::Client<VLK_ZEK_Serial::FramePipe_proxy> {
public:
    explicit FramePipeClient(sdbus::IConnection& c) : Client(c, vlkbus::kSerialName, vlkbus::kSerialPath) {}
};

// The next message on a pipe, waiting up to the bound.
framepipe::ReceiveResult ReceiveWithin(int pipe, framequeue::FrameBlock& out, std::chrono::milliseconds bound)
{
    pollfd polled{pipe, POLLIN, 0};
    if (::poll(&polled, 1, static_cast<int>(bound.count())) <= 0)
        return framepipe::ReceiveResult::Nothing;
    return framepipe::Receive(pipe, out);
}

TEST_F(UartgateServerTest, AFramePipeCarriesTheClientsFramesBothWaysUntilItsEndCloses)
{
    const std::string event_name = "uartgate-pipe-" + std::to_string(getpid());
    const auto event = vlk::NamedEvent::CreateOrOpen(event_name);
    ASSERT_NE(event, nullptr);
    AddStandardClient(1);
    ASSERT_TRUE(proxy_->ZEKSetEventName(1, event_name));
    ASSERT_TRUE(Connect());

    FramePipeClient pipes(*connection_);
    if (!framepipe::Enabled()) {
        // Switched off, the server offers no pipe: the caller's call is an
        // unknown method, and the client interface serves alone.
        EXPECT_THROW(pipes.OpenFramePipe(1), sdbus::Error);
        return;
    }
    EXPECT_FALSE(std::get<0>(pipes.OpenFramePipe(9))) << "an unknown id gets no pipe";
    auto [opened, end] = pipes.OpenFramePipe(1);
    ASSERT_TRUE(opened);
    vlk::UniqueFd pipe(end.release());

    // Requests: a message that is no frame block (of any other size, also of
    // none) is dropped and the pipe reads on; a block goes to the line.
    const std::vector<std::uint8_t> stray(65536);
    for (const std::size_t size : {0, 1, 16, 1031, 1033, 65536})
        ASSERT_EQ(::send(pipe.get(), stray.data(), size, MSG_NOSIGNAL), static_cast<ssize_t>(size)) << size;
    const framequeue::FrameBlock request = MakeBlock(100, {0, 0, 0, 0, 0});
    ASSERT_EQ(framepipe::Send(pipe.get(), request), framepipe::SendResult::Sent);
    const Bytes expected = PreambleAndWireImage(request);
    EXPECT_EQ(ReadAtRelay(expected.size()), expected);
    EXPECT_TRUE(pty_.ReadMaster(64, 200ms).empty());

    // Answers are pushed, not queued: no event, nothing to receive.
    const framequeue::FrameBlock answer = MakeBlock(101, {0x00, 0x00, 0x01, 0x00, 0x6A});
    WriteAtRelay(answer);
    framequeue::FrameBlock pushed;
    ASSERT_EQ(ReceiveWithin(pipe.get(), pushed, 20000ms), framepipe::ReceiveResult::Block);
    EXPECT_EQ(pushed.ToBytes(), answer.ToBytes());
    EXPECT_FALSE(event->WaitFor(0ms));
    EXPECT_FALSE(std::get<0>(proxy_->ZEKReceiveFrame(1)));

    // Without the pipe the client is told by its event again.
    pipe.reset();
    WriteAtRelay(answer);
    ASSERT_TRUE(event->WaitFor(20s));
    const auto [received, frame] = proxy_->ZEKReceiveFrame(1);
    ASSERT_TRUE(received);
    EXPECT_EQ(vlkbus::FrameFromBus(frame)->ToBytes(), answer.ToBytes());
    vlk::NamedEvent::Unlink(event_name);
}

// One pipe per client: a new call replaces the client's pipe (the old one
// ends), and the client's removal closes it; the server keeps no more.
TEST_F(UartgateServerTest, AClientHasOnePipeAndItsRemovalClosesIt)
{
    if (!framepipe::Enabled())
        GTEST_SKIP() << "the fast path is off";
    AddStandardClient(1);
    const pid_t server = ServerPid();
    const std::size_t before = testsupport::OpenDescriptors(server);
    FramePipeClient pipes(*connection_);
    std::vector<vlk::UniqueFd> ends;
    for (int call = 0; call < 100; ++call) {
        auto [opened, end] = pipes.OpenFramePipe(1);
        ASSERT_TRUE(opened) << call;
        ends.emplace_back(end.release());
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::OpenDescriptors(server) <= before + 1; }))
        << testsupport::OpenDescriptors(server) << " descriptors, " << before << " before";
    for (std::size_t i = 0; i + 1 < ends.size(); ++i)
        EXPECT_TRUE(testsupport::WaitUntil([&] { return framepipe::PeerClosed(ends[i].get()); })) << i;
    EXPECT_FALSE(framepipe::PeerClosed(ends.back().get()));

    ASSERT_TRUE(proxy_->ZEKRemoveClient(1));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return framepipe::PeerClosed(ends.back().get()); }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::OpenDescriptors(server) <= before; }));
}

// With every descriptor of the server taken, a pipe is refused as false,
// never as a bus error; once pipes are closed, pipes are given again.
TEST_F(UartgateServerTest, WithEveryDescriptorTakenAPipeIsRefusedWithFalse)
{
    if (!framepipe::Enabled())
        GTEST_SKIP() << "the fast path is off";
    constexpr std::int32_t kClients = 40;
    for (std::int32_t id = 1; id <= kClients; ++id)
        ASSERT_TRUE(proxy_->ZEKNewClient(id, "client"));
    const pid_t server = ServerPid();
    ASSERT_TRUE(testsupport::LimitDescriptors(server, testsupport::OpenDescriptors(server) + 10));
    FramePipeClient pipes(*connection_);
    std::vector<vlk::UniqueFd> ends;
    int refused = 0;
    for (std::int32_t id = 1; id <= kClients; ++id) {
        std::tuple<bool, sdbus::UnixFd> reply;
        ASSERT_NO_THROW(reply = pipes.OpenFramePipe(id)) << id;
        if (std::get<0>(reply))
            ends.emplace_back(std::get<1>(reply).release());
        else
            ++refused;
    }
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(ends.empty());
    for (std::int32_t id = 1; id <= kClients; ++id)
        ASSERT_TRUE(proxy_->ZEKRemoveClient(id));
    ASSERT_TRUE(proxy_->ZEKNewClient(1, "client"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return std::get<0>(pipes.OpenFramePipe(1)); }));
}

TEST_F(UartgateServerTest, OnlyTheRegisteringProcessMayUseAnId)
{
    const std::string event_name = "uartgate-owner-" + std::to_string(getpid());
    auto event = vlk::NamedEvent::CreateOrOpen(event_name);
    ASSERT_NE(event, nullptr);
    AddStandardClient(7);
    ASSERT_TRUE(proxy_->ZEKSetEventName(7, event_name));
    ASSERT_TRUE(Connect());
    WriteAtRelay(MakeBlock(101, {1}));
    ASSERT_TRUE(event->WaitFor(20s));  // a frame now waits for client 7

    const std::vector<std::vector<std::string>> refused = {
        {"ReceiveFrame", "7"},           {"SendFrame", "7", "100"},     {"AddMapping", "7", "200", "201"},
        {"RemMapping", "7", "100", "101"}, {"SetEventName", "7", "other"}, {"RemoveClient", "7"},
        {"NewClient", "7"},
    };
    for (const auto& call : refused) {
        SCOPED_TRACE(call[0]);
        EXPECT_EQ(CallFromElsewhere(call), "false");
    }
    EXPECT_TRUE(pty_.ReadMaster(64, 200ms).empty());

    // The record is untouched: its frame, its pair and its event are still there.
    EXPECT_TRUE(std::get<0>(proxy_->ZEKReceiveFrame(7)));
    EXPECT_TRUE(proxy_->ZEKRemMapping(7, 100, 101));
    EXPECT_TRUE(proxy_->ZEKRemoveClient(7));

    // The other process may use what it registered itself, and this one may not.
    EXPECT_EQ(CallFromElsewhere({"NewClient", "8", ",", "AddMapping", "8", "100", "101", ",", "RemMapping", "8",
                                 "100", "101", ",", "NewClient", "9"}),
              "true true true true");
    EXPECT_FALSE(proxy_->ZEKRemoveClient(8));
    EXPECT_FALSE(proxy_->ZEKAddMapping(9, "RPC_DSP", 100, 101));
    vlk::NamedEvent::Unlink(event_name);
}

// A client whose connection leaves the bus (its process ended, or was
// killed) is removed as ZEKRemoveClient would remove it: its id is free for
// the next process, so a restarted frame hub with a reused process id can
// register again.
// Names and the clients of one connection are bounded: beyond them a call
// is refused (false), and other connections register as before.
TEST_F(UartgateServerTest, NamesAndTheClientsOfAConnectionAreBounded)
{
    const std::string longest(vlk::kMaxBusNameBytes, 'n');
    EXPECT_FALSE(proxy_->ZEKNewClient(1, std::string(1 << 20, 'n')));
    EXPECT_FALSE(proxy_->ZEKNewClient(1, longest + "n"));
    ASSERT_TRUE(proxy_->ZEKNewClient(1, longest));
    EXPECT_FALSE(proxy_->ZEKSetEventName(1, longest + "e"));

    const auto bound = static_cast<std::int32_t>(vlk::kMaxRegistrationsPerConnection);
    for (std::int32_t id = 2; id <= bound; ++id)
        ASSERT_TRUE(proxy_->ZEKNewClient(id, "client")) << id;
    EXPECT_FALSE(proxy_->ZEKNewClient(bound + 1, "one too many"));
    EXPECT_EQ(CallFromElsewhere({"NewClient", std::to_string(bound + 2)}), "true");

    ASSERT_TRUE(proxy_->ZEKRemoveClient(2));
    EXPECT_TRUE(proxy_->ZEKNewClient(bound + 1, "room again"));
}

TEST_F(UartgateServerTest, AClientWhoseConnectionLeftTheBusIsRemoved)
{
    EXPECT_EQ(CallFromElsewhere({"NewClient", "11"}), "true");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return proxy_->ZEKNewClient(11, "again"); }));
    EXPECT_TRUE(proxy_->ZEKRemoveClient(11));
}

// A block the line cannot carry is refused (false) before it is queued,
// over the bus and over a frame pipe alike: the port is not reopened for it
// (the speed that the test changed under it stays), and frames go on.
TEST_F(UartgateServerTest, ABlockTheLineCannotCarryIsRefusedAndThePortStaysAsItIs)
{
    AddStandardClient(1);
    ASSERT_TRUE(Connect());
    termios tio{};
    ASSERT_EQ(tcgetattr(pty_.slave_fd(), &tio), 0);
    ASSERT_EQ(cfgetospeed(&tio), B19200);
    cfsetspeed(&tio, B9600);
    ASSERT_EQ(tcsetattr(pty_.slave_fd(), TCSANOW, &tio), 0);

    framequeue::FrameBlock too_long = MakeBlock(100, {});
    too_long.length = 1015;
    EXPECT_FALSE(proxy_->ZEKSendFrame(1, MakeBusFrame(too_long)));
    FramePipeClient pipes(*connection_);
    vlk::UniqueFd pipe;
    if (framepipe::Enabled()) {
        auto [opened, end] = pipes.OpenFramePipe(1);
        ASSERT_TRUE(opened);
        pipe.reset(end.release());
        ASSERT_EQ(framepipe::Send(pipe.get(), too_long), framepipe::SendResult::Sent);
    }

    const framequeue::FrameBlock next = MakeBlock(100, {0x42});
    ASSERT_TRUE(proxy_->ZEKSendFrame(1, MakeBusFrame(next)));
    const Bytes expected = PreambleAndWireImage(next);
    if (pipe.get() >= 0) {
        ASSERT_EQ(framepipe::Send(pipe.get(), next), framepipe::SendResult::Sent);
        EXPECT_EQ(ReadAtRelay(expected.size()), expected);
    }
    EXPECT_EQ(ReadAtRelay(expected.size()), expected);
    termios now{};
    ASSERT_EQ(tcgetattr(pty_.slave_fd(), &now), 0);
    EXPECT_EQ(cfgetospeed(&now), B9600) << "the port was reopened";
}

TEST_F(UartgateServerTest, HungUpPortIsClosedAndTheServerGoesOn)
{
    AddStandardClient(1);
    ASSERT_TRUE(Connect());
    pty_.CloseSlave();
    pty_.CloseMaster();
    fs::remove(line_);
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return !proxy_->ZEKSendFrame(1, MakeBusFrame(MakeBlock(100, {1}))); }));
    EXPECT_FALSE(Connect());
    EXPECT_TRUE(proxy_->ZEKNewClient(2, "after the hang-up"));
}

TEST_F(UartgateServerTest, EndsCleanlyOnCloseAppAndOnSignals)
{
    const struct {
        const char* how;
        std::function<void(pid_t)> end;
    } ways[] = {
        {"ZEKCloseApp", [&](pid_t) { proxy_->ZEKCloseApp(); }},
        {"SIGTERM", [](pid_t pid) { kill(pid, SIGTERM); }},
        {"SIGINT", [](pid_t pid) { kill(pid, SIGINT); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        const pid_t pid = ServerPid();  // activated anew each time
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(Connect());
        way.end(pid);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return ProcessEnded(pid); }));
        EXPECT_FALSE(bus_.NameHasOwner(kServerBusName));
        // The port index is stored on the way out.
        EXPECT_EQ(StoredPortIndex(), static_cast<std::uint32_t>(pty_index_));
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kSettingsKey, false, key), vlk::RegStatus::Ok);
        ASSERT_EQ(key.DeleteValue(kPortValue), vlk::RegStatus::Ok);
    }
}

TEST_F(UartgateServerTest, RegistrationSwitchesAndSingleInstance)
{
    const fs::path service = env_.service_dir() / "VLK_ZEK_Serial.Application.service";
    std::stringstream text;
    text << std::ifstream(service).rdbuf();
    EXPECT_NE(text.str().find("Exec=" + fs::canonical(Program()).string() + " -Embedding"), std::string::npos)
        << text.str();

    const auto unreg = testsupport::Run({Program().string(), "/UNREGSERVER"});
    EXPECT_EQ(unreg.status, 0) << unreg.err;
    EXPECT_FALSE(fs::exists(service));

    // A normal start serves at once and writes the activation file again.
    testsupport::ChildProcess first({Program().string()});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bus_.NameHasOwner(kServerBusName); }));
    EXPECT_EQ(bus_.NameOwnerPid(kServerBusName), first.pid());
    EXPECT_TRUE(fs::exists(service));

    const auto second = testsupport::Run({Program().string()});
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.err.find("VLK ZEK Serial Server is already running!"), std::string::npos) << second.err;
    EXPECT_EQ(bus_.NameOwnerPid(kServerBusName), first.pid());

    // With the port open, the way out closes it and stores its index; the exit
    // status also shows that a sanitizer build found nothing on the way.
    ASSERT_TRUE(Connect());
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(20s), 0);
    EXPECT_EQ(StoredPortIndex(), static_cast<std::uint32_t>(pty_index_));
}

// A session without a display: an activated server must still start, or
// the frame hub that starts it, and every client behind the hub, would fail.
class UartgateWithoutDisplayTest : public ::testing::Test {
protected:
    testsupport::TestEnvironment env_;
    testsupport::WithoutDisplay no_display_;
    testsupport::PrivateBus bus_{env_.service_dir()};  // activated programs inherit its environment
};

TEST_F(UartgateWithoutDisplayTest, AnActivatedServerStartsAndServes)
{
    const auto reg = testsupport::Run({Program().string(), "/REGSERVER"});
    ASSERT_EQ(reg.status, 0) << reg.err;
    auto connection = sdbus::createSessionBusConnection();
    UartgateProxy proxy(*connection);
    ASSERT_TRUE(proxy.ZEKNewClient(1, "hub"));
    EXPECT_TRUE(proxy.ZEKAddMapping(1, "RPC_DSP", 100, 101));
    const auto pid = bus_.NameOwnerPid(kServerBusName);
    ASSERT_TRUE(pid.has_value());
    proxy.ZEKCloseApp();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ProcessEnded(*pid); }));
}

}  // namespace
}  // namespace uartgate::test
