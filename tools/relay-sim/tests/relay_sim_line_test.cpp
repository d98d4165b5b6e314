// uartgate and relay-sim as a user runs them: the line server started by
// D-Bus activation on a private bus, the simulator on a pseudo-terminal that
// is registered through "ExtraPorts", RPC frames of the device libraries as
// frame blocks through the server's automation object. And relay-sim's line
// at a baud rate, written and read straight on its pseudo-terminal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>

#include "model/parameter_block.h"
#include "model/parameter_file.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "rpc_basis/rpc_frame.h"
#include "rpc_request.h"
#include "rpc_zek/zek_variant.h"
#include "testsupport/testsupport.h"
#include "uartgate/line_codec.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"
#include "uartgate_proxy.h"

namespace relaysim {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using test::Request;
using uartgate::test::MakeBusFrame;
using uartgate::test::UartgateProxy;

// The simulator answers at the request's address + 1, so these two must stay one apart. StartLine
// gives the server the same pair as its mapping.
constexpr std::int32_t kRequestAddress = 100;
constexpr std::int32_t kAnswerAddress = 101;
// Sixteen different bytes, so that a shifted or swapped byte shows when the block is read back.
const std::string kBlockHex = "0102030405060708090a0b0c0d0e0f10";

class RelaySimLineTest : public ::testing::Test {
protected:
    // Starts relay-sim with the options, registers its line and connects the server to it.
    void StartLine(std::vector<std::string> options)
    {
        const fs::path path_file = dir_.path() / "line";
        std::vector<std::string> argv{(testsupport::BuildBin() / "relay-sim").string(), "--path-file",
                                      path_file.string(), "--control", control_.string()};
        // The test's options come after the fixed ones.
        argv.insert(argv.end(), options.begin(), options.end());
        sim_ = std::make_unique<testsupport::ChildProcess>(argv, std::vector<std::string>{},
                                                           dir_.path() / "sim.out", dir_.path() / "sim.err");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return fs::exists(path_file); }));
        std::string line;
        std::getline(std::ifstream(path_file), line);

        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, uartgate::kSettingsKey, true, key),
                  vlk::RegStatus::Ok);
        // The value has to be in the registry before the ports are counted below and before the
        // server is asked to connect.
        ASSERT_EQ(key.WriteString(uartgate::kExtraPortsValue, line), vlk::RegStatus::Ok);
        // The number of ports found doubles as the index for ZEKConnect. With three ports it is 3,
        // so the test relies on the new line being the last one and on an index that counts from
        // one.
        const auto index = static_cast<std::int16_t>(uartgate::FindSerialPorts().size());

        // Registration comes before the first call through the proxy, because that call is what
        // makes the bus start the server.
        const auto reg = testsupport::Run({(testsupport::BuildBin() / "uartgate").string(), "/REGSERVER"});
        ASSERT_EQ(reg.status, 0) << reg.err;
        connection_ = sdbus::createSessionBusConnectionWithAddress(bus_.address());
        proxy_ = std::make_unique<UartgateProxy>(*connection_);
        // The event exists before its name goes to the server, so that an answer has something to
        // signal.
        event_ = vlk::NamedEvent::CreateOrOpen(event_name_);
        ASSERT_NE(event_, nullptr);
        ASSERT_TRUE(proxy_->ZEKNewClient(getpid(), "relay-sim test"));
        ASSERT_TRUE(proxy_->ZEKSetEventName(getpid(), event_name_));
        ASSERT_TRUE(proxy_->ZEKAddMapping(getpid(), "RPC_DSP", kRequestAddress, kAnswerAddress));
        ASSERT_TRUE(proxy_->ZEKConnect(19200, index));
    }

    // Runs after a failed assertion too, so the proxy may still be null. The owner check matters
    // because a call to a name without an owner could make the bus start the server again just to
    // close it. Waiting for the name to go lets the server leave before the bus is taken down.
    void TearDown() override
    {
        if (proxy_ && bus_.NameHasOwner("VLK_ZEK_Serial.Application")) {
            proxy_->ZEKCloseApp();
            testsupport::WaitUntil([&] { return !bus_.NameHasOwner("VLK_ZEK_Serial.Application"); });
        }
        vlk::NamedEvent::Unlink(event_name_);
    }

    // One exchange; the answer's RPC frame, or nothing within the wait.
    std::optional<Bytes> Exchange(const Bytes& request, std::chrono::milliseconds wait = 20s)
    {
        framequeue::FrameBlock block;
        block.address = kRequestAddress;
        block.length = static_cast<std::uint32_t>(request.size());
        std::copy(request.begin(), request.end(), block.data.begin());
        EXPECT_TRUE(proxy_->ZEKSendFrame(getpid(), MakeBusFrame(block)));
        if (!event_->WaitFor(wait))
            return std::nullopt;
        const auto [received, frame] = proxy_->ZEKReceiveFrame(getpid());
        framequeue::FrameBlock answer;
        if (!received || !answer.FromBytes(frame.get<1>()))
            return std::nullopt;
        EXPECT_EQ(answer.address, kAnswerAddress);
        return Bytes(answer.data.begin(), answer.data.begin() + answer.length);
    }

    // Sends a control command and waits until the simulator has read it.
    void Control(const std::string& command)
    {
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody reads it, where a
        // plain open would hang the test.
        const int fd = open(control_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string line = command + "\n";
        ASSERT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        // FIONREAD gives the bytes still in the FIFO. The descriptor stays open until the count is
        // zero, since the query needs it.
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            int unread = 0;
            return ioctl(fd, FIONREAD, &unread) == 0 && unread == 0;
        }));
        close(fd);
    }

    // The order of the members matters: the bus takes its service directory from env_, control_
    // its path from dir_, and members are destroyed from the last to the first, so the proxy goes
    // before the connection it refers to.
    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_{env_.service_dir()};
    testsupport::TempDir dir_;
    const fs::path control_ = dir_.path() / "control";
    // The process id keeps test processes that run side by side from sharing one event.
    const std::string event_name_ = "relay-sim-line-" + std::to_string(getpid());
    std::unique_ptr<testsupport::ChildProcess> sim_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<UartgateProxy> proxy_;
    std::unique_ptr<vlk::NamedEvent> event_;
};

TEST_F(RelaySimLineTest, IdentifyReadAndWriteThroughTheLine)
{
    const fs::path store = dir_.path() / "relay.zek";
    ASSERT_NO_FATAL_FAILURE(StartLine({"--program", "24", "--block", kBlockHex, "--store", store.string()}));

    const auto identify = Exchange(Request(zek::kProcIdentify, 1, {0}));
    ASSERT_TRUE(identify.has_value());
    ASSERT_EQ(identify->size(), 14u);
    EXPECT_EQ(rpc::ReadRpcHeader(identify->data()).call_count, 1);
    EXPECT_EQ((*identify)[6] | ((*identify)[7] << 8), 24);

    const auto read = Exchange(Request(zek::kProcReadParameter, 2, {0, 0}));
    ASSERT_TRUE(read.has_value());
    Bytes block(read->begin() + rpc::kRpcHeaderSize, read->end());
    EXPECT_EQ(block, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));

    // 0x6A in the written image is stuffed on the way there and back.
    block[0] = 0x6A;
    block[15] = 0x6A;
    const auto written = Exchange(Request(zek::kProcWriteParameter, 3, block));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(rpc::ReadRpcHeader(written->data()).function_error_code, 0);
    const auto again = Exchange(Request(zek::kProcReadParameter, 4, {0, 0}));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(Bytes(again->begin() + rpc::kRpcHeaderSize, again->end()), block);

    vlk::dt_parameter kept;
    ASSERT_EQ(vlk::ReadParameterFile(store, kept), vlk::ParameterFileRead::Ok);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), kept.block.begin()));
}

TEST_F(RelaySimLineTest, LineRecoversWhenAFaultEnds)
{
    ASSERT_NO_FATAL_FAILURE(StartLine({"--program", "21"}));
    std::uint16_t sequence = 1;
    // Each fault uses up two sequence numbers, one for the lost exchange and one for the answered
    // one: silent takes 1 and 2, bad-checksum 3 and 4, and the noise check below gets 5.
    for (const char* fault : {"silent", "bad-checksum"}) {
        SCOPED_TRACE(fault);
        Control(std::string(fault) + " on");
        // No answer is expected, so the whole wait is spent; half a second replaces the default of
        // 20 seconds to keep the test short.
        EXPECT_FALSE(Exchange(Request(zek::kProcIdentify, sequence++, {0}), 500ms).has_value());
        Control(std::string(fault) + " off");
        const auto answer = Exchange(Request(zek::kProcIdentify, sequence++, {0}));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ((*answer)[6] | ((*answer)[7] << 8), 21);
    }
    // Noise is not a lost answer: the server has to skip the junk and still find the frame.
    Control("noise on");
    EXPECT_TRUE(Exchange(Request(zek::kProcIdentify, sequence++, {0})).has_value());
}

TEST_F(RelaySimLineTest, HangUpClosesTheServersPort)
{
    ASSERT_NO_FATAL_FAILURE(StartLine({"--hangup-after", "1"}));
    ASSERT_TRUE(Exchange(Request(zek::kProcIdentify, 1, {0})).has_value());
    EXPECT_EQ(sim_->Wait(20s), 0);
    framequeue::FrameBlock block;
    block.address = kRequestAddress;
    block.length = 1;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !proxy_->ZEKSendFrame(getpid(), MakeBusFrame(block)); }));
}

// relay-sim started with the options on a line of its own; the path of the
// line once it is there (empty when it did not come up).
std::string StartRelaySim(const testsupport::TempDir& dir, std::vector<std::string> options,
                          std::unique_ptr<testsupport::ChildProcess>& sim)
{
    const fs::path path_file = dir.path() / "line";
    // The options are a copy, so the program's path and the path file can be put in front of them.
    options.insert(options.begin(), {(testsupport::BuildBin() / "relay-sim").string(), "--path-file",
                                     path_file.string()});
    sim = std::make_unique<testsupport::ChildProcess>(options, std::vector<std::string>{}, dir.path() / "sim.out",
                                                      dir.path() / "sim.err");
    std::string line;
    // Waits for text and not just for the file, which may exist before the path is in it. A
    // missing file leaves line empty and the loop tries again.
    testsupport::WaitUntil([&] {
        std::getline(std::ifstream(path_file), line);
        return !line.empty();
    });
    return line;
}

// The line's other end, as a line server holds it, decoding what comes.
class LineEnd final : public uartgate::CLineSink {
public:
    explicit LineEnd(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        termios tio{};
        if (fd_ >= 0 && tcgetattr(fd_, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~LineEnd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // The wire image of the request frame written in one go; its length.
    std::size_t Send(const Bytes& request)
    {
        framequeue::FrameBlock block;
        block.address = kRequestAddress;
        block.length = static_cast<std::uint32_t>(request.size());
        std::copy(request.begin(), request.end(), block.data.begin());
        EXPECT_TRUE(codec_.SendBlock(block));
        return sent_;
    }

    // Reads until a whole frame has come, within the bound; the bytes read
    // for it, or nothing.
    std::optional<std::size_t> ReceiveFrame(std::chrono::milliseconds bound)
    {
        // Counts up to and including the byte that completes the frame; later bytes of the same
        // read are left out. frame_ is not cleared, so one LineEnd receives one frame.
        std::size_t count = 0;
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!frame_ && std::chrono::steady_clock::now() < deadline) {
            pollfd in{fd_, POLLIN, 0};
            // Short waits of 100 ms let the loop look at the deadline even when nothing arrives.
            if (poll(&in, 1, 100) <= 0)
                continue;
            std::uint8_t buf[256];
            const ssize_t n = read(fd_, buf, sizeof buf);
            for (ssize_t i = 0; i < n && !frame_; ++i, ++count)
                codec_.FeedByte(buf[i]);
        }
        return frame_ ? std::optional(count) : std::nullopt;
    }

private:
    void DeliverReceived(const framequeue::FrameBlock& block) override { frame_ = block; }
    bool WriteFrameBytes(std::span<const std::uint8_t> bytes) override
    {
        sent_ = bytes.size();
        return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    int fd_;
    uartgate::CLineCodec codec_{this};
    std::size_t sent_ = 0;
    std::optional<framequeue::FrameBlock> frame_;
};

// The terminal's exclusive-use flag (0 clear, 1 set), -1 when the line
// cannot be opened (busy while the flag is set, except to root).
int ExclusiveFlagSeenByANewOpener(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int exclusive = -1;
    ioctl(fd, TIOCGEXCL, &exclusive);
    close(fd);
    return exclusive;
}

// A line server takes the line with flock and TIOCEXCL; killed, its
// descriptor closes without clearing the flag, which relay-sim's kept slave
// would otherwise keep set, locking every later opener but root out.
TEST(RelaySimExclusiveUse, AHoldersFlagStaysAndOneLeftByAnEndedHolderIsCleared)
{
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::ChildProcess> sim;
    const std::string path = StartRelaySim(dir, {}, sim);
    ASSERT_FALSE(path.empty());
    {
        LineEnd holder(path);
        ASSERT_TRUE(holder.is_open());
        ASSERT_EQ(flock(holder.fd(), LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(ioctl(holder.fd(), TIOCEXCL), 0);
        // relay-sim looks at the flag whenever it wakes up, so also for this exchange.
        holder.Send(Request(zek::kProcIdentify, 1, {0}));
        ASSERT_TRUE(holder.ReceiveFrame(20s).has_value());
        int exclusive = 0;
        ASSERT_EQ(ioctl(holder.fd(), TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 1) << "the flag of a holder that keeps its lock stays";
    }  // closed as a killed holder's descriptor is: its lock goes, its flag stays
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ExclusiveFlagSeenByANewOpener(path) == 0; }));
}

// A lower bound only: a slow machine makes an exchange longer, never shorter.
TEST(RelaySimBaud, EveryByteTakesItsTimeOnTheWireBothWays)
{
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::ChildProcess> sim;
    constexpr int kBaud = 1200;  // 8.3 ms a byte: the bound stands far above a pseudo-terminal's own time
    const std::string path = StartRelaySim(dir, {"--baud", std::to_string(kBaud)}, sim);
    ASSERT_FALSE(path.empty());
    LineEnd line(path);
    ASSERT_TRUE(line.is_open());

    // The parameter write: the largest request and answer of the relay.
    const auto start = std::chrono::steady_clock::now();
    // The clock starts before the request is written, so the measured time covers both directions.
    const std::size_t request_bytes = line.Send(Request(zek::kProcWriteParameter, 1, Bytes(16, 0x11)));
    const auto answer_bytes = line.ReceiveFrame(20s);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(answer_bytes.has_value());

    // Ten bits for each byte, multiplied before the division: 40 bytes in all would give 40 * 10 *
    // 1000000 / 1200 = 333333 microseconds. The division rounds down, so the bound is never
    // stricter than the real wire time.
    const auto wire_time = std::chrono::microseconds((request_bytes + *answer_bytes) * 10 * 1'000'000 / kBaud);
    EXPECT_GE(elapsed, wire_time) << request_bytes << " bytes out, " << *answer_bytes << " back";
}

TEST(RelaySimBaud, ADeviceIsSetToTheBaudRate)
{
    testsupport::TempDir dir;
    testsupport::PtyPair device;
    std::unique_ptr<testsupport::ChildProcess> sim;
    // 2400 differs from the 19200 that a device gets without --baud, so the check cannot pass on
    // the default. The path must appear only after the speed is set, as it is read right away.
    ASSERT_FALSE(StartRelaySim(dir, {"--device", device.slave_path(), "--baud", "2400"}, sim).empty());
    termios tio{};
    // The settings belong to the terminal and not to a descriptor, so the test's own descriptor
    // shows what the simulator set.
    ASSERT_EQ(tcgetattr(device.slave_fd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B2400);
    EXPECT_EQ(cfgetispeed(&tio), B2400);
}

}  // namespace
}  // namespace relaysim
