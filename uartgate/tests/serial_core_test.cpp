// The server core against a real pseudo-terminal: opening the port, the
// clients' rules, frames out and in, reconnect, hang-up, closing under load.

#include <gtest/gtest.h>

#include <mutex>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "codec_test_support.h"
#include "framequeue/frame_deadline.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "platform/unique_fd.h"
#include "testsupport/testsupport.h"
#include "uartgate/serial_core.h"
#include "uartgate/serial_settings.h"
#include "uartgate/serial_texts.h"

namespace uartgate::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a CSerialCore against a pseudo-terminal: the slave stands for the serial device, the master
// for the relay behind it. The fixture stores three port paths in the settings key and builds the
// port list; a test then opens a port by its index. What the core sends is read at the master, and
// what is written at the master comes back through ReceiveFrame. SendFrame and the receiving side
// finish their work after the call returns, so the tests poll with WaitUntil before they look at a
// result.
constexpr ClientOwner kOwner = 4242;
// A second caller. The core ties a client to the owner that registered it, so calls with this
// value on a client of kOwner must be refused.
constexpr ClientOwner kStranger = 4343;
// These indexes follow the order of the paths in the string the constructor stores: the pty link
// is 0, the missing path 1, the plain file 2. Change both together.
constexpr std::size_t kPty = 0;
constexpr std::size_t kMissing = 1;
constexpr std::size_t kRegularFile = 2;

class SerialCoreTest : public ::testing::Test {
protected:
    // A constructor can't use ASSERT, which returns from the function, so a failed registry call
    // is reported by EXPECT and the set-up goes on.
    SerialCoreTest()
    {
        // No ports of this machine, only the extra ones.
        roots_.sys_class_tty = machine_.path() / "sys";
        // None of these folders is created, so the search finds no device and the first extra port
        // gets index 0.
        roots_.dev = machine_.path() / "dev";
        roots_.by_id = machine_.path() / "by-id";
        std::ofstream(machine_.path() / "plain-file") << "not a tty";
        fs::create_symlink(pty_.slave_path(), line_);
        const std::string extra = line_.string() + ";" + (machine_.path() / "missing").string() + ";" +
                                  (machine_.path() / "plain-file").string();
        vlk::RegistryKey key;
        EXPECT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kSettingsKey, true, key), vlk::RegStatus::Ok);
        EXPECT_EQ(key.WriteString(kExtraPortsValue, extra), vlk::RegStatus::Ok);
        // The setting has to be stored before BuildPortList, because the list is made up at that
        // call.
        core_ = std::make_unique<CSerialCore>(roots_);
        core_->BuildPortList();
    }

    // The port comes first here but second in OpenPort. The error text is dropped; a test that
    // needs it calls OpenPort itself.
    bool Open(std::uint16_t port = kPty, std::uint16_t baud = 19200)
    {
        std::string error;
        return core_->OpenPort(baud, port, error);
    }

    // A client of kOwner that sends to 100 and wants answers to 101.
    void AddStandardClient(std::int32_t id)
    {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(core_->NewClient(id, "client", kOwner));
        ASSERT_TRUE(core_->AddMapping(id, 100, 101, kOwner));
    }

    // Takes the bytes off the relay's end, so a later read sees what was sent after them.
    Bytes ReadAtRelay(std::size_t count)
    {
        const auto bytes = pty_.ReadMasterExactly(count, 20s);
        return Bytes(bytes.begin(), bytes.end());
    }

    // Terminal settings belong to the device, not to one descriptor, so the fixture's own slave
    // descriptor shows what the core has set through its own.
    speed_t SlaveSpeed()
    {
        termios tio{};
        EXPECT_EQ(tcgetattr(pty_.slave_fd(), &tio), 0);
        return cfgetospeed(&tio);
    }

    testsupport::TestEnvironment env_;
    // Declared before line_, whose initialiser needs this path.
    testsupport::TempDir machine_;
    SerialPortRoots roots_;
    // The slave descriptor kept here lets tests read the settings and holds the terminal alive
    // while the core has the port closed. A test of a hang-up must therefore close this one too.
    testsupport::PtyPair pty_;
    // The port's device path: a link to the pty's slave, which goes away as
    // the node of an unplugged adapter does. The pty's own number may be
    // handed to another program's new pty once this one is closed.
    const fs::path line_ = machine_.path() / "line";
    std::unique_ptr<CSerialCore> core_;  // last: ends before the pty
};

TEST_F(SerialCoreTest, OpenPortFailuresLeaveThePortClosed)
{
    const std::string missing = (machine_.path() / "missing").string();
    const struct {
        const char* name;
        std::uint16_t port;
        // Four cases use 19200, so the port alone is at fault. The last has a good port and a rate
        // for which termios has no constant.
        std::uint16_t baud;
        std::string error;
    } cases[] = {
        {"index equal to the number of ports", 3, 19200, "Port index is out of range!"},
        {"index -1 read as unsigned", 0xFFFF, 19200, "Port index is out of range!"},
        {"device that does not exist", kMissing, 19200,
         "Failed to open port:\n" + missing + "\nReason:No such file or directory"},
        {"file that is not a terminal", kRegularFile, 19200, "Error reading / setting port parameters!"},
        {"baud rate the driver has not", kPty, 12345, "Error reading / setting port parameters!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from an open port, so that the closed state checked below is the work of the
        // failed open: it gives up the earlier line even for an index out of range.
        ASSERT_TRUE(Open());
        std::string error;
        EXPECT_FALSE(core_->OpenPort(c.baud, c.port, error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(core_->IsPortOpen());
    }
    // The last case used kPty both for the good open and for the failed one: a failed open doesn't
    // reset the index to -1.
    EXPECT_EQ(core_->PortIndex(), static_cast<std::int32_t>(kPty));
}

TEST_F(SerialCoreTest, OpenSetsTheLineRawAndExclusiveAtTheGivenRate)
{
    // A rate other than the helper's default shows that the argument reaches the line.
    ASSERT_TRUE(Open(kPty, 9600));
    termios tio{};
    ASSERT_EQ(tcgetattr(pty_.slave_fd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B9600);
    EXPECT_EQ(cfgetispeed(&tio), B9600);
    // CSIZE masks several bits, so the size is compared as a value and not tested as a flag.
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // Frames are binary. With these flags set the driver would swallow 0x11 and 0x13 as flow
    // control, turn 0x0D into 0x0A or clear the top bit of a byte.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | INPCK | ICRNL | ISTRIP), 0u);
    // Canonical mode would hold bytes back until a line end, echo would send received bytes back
    // to the relay, and ISIG would take bytes such as 0x03 for signals.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // Output processing could add a 0x0D before a 0x0A in a frame.
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_TRUE(core_->IsPortOpen());

    // Exclusive while open, and no longer after the close, although this
    // process still holds the device open (root would not notice otherwise).
    int exclusive = 0;
    ASSERT_EQ(ioctl(pty_.slave_fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    // The flag lives in the terminal, which the fixture's descriptor keeps alive, so the close has
    // to clear it explicitly.
    core_->ClosePort();
    ASSERT_EQ(ioctl(pty_.slave_fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
}

TEST_F(SerialCoreTest, ClientRules)
{
    const std::string event = "uartgate-rules-" + std::to_string(getpid());
    framequeue::FrameBlock to_relay = MakeBlock(100, {1});
    framequeue::FrameBlock out;
    const struct {
        const char* what;
        std::function<bool()> call;
        bool expected;
    } steps[] = {
        {"register", [&] { return core_->NewClient(1, "hub", kOwner); }, true},
        {"register the id again", [&] { return core_->NewClient(1, "other", kOwner); }, false},
        {"register the id from elsewhere", [&] { return core_->NewClient(1, "other", kStranger); }, false},
        {"add a pair", [&] { return core_->AddMapping(1, 100, 101, kOwner); }, true},
        {"add the same pair", [&] { return core_->AddMapping(1, 100, 101, kOwner); }, true},
        {"add a pair from elsewhere", [&] { return core_->AddMapping(1, 102, 103, kStranger); }, false},
        {"add a pair to an unknown id", [&] { return core_->AddMapping(9, 100, 101, kOwner); }, false},
        {"set an event from elsewhere", [&] { return core_->SetEventName(1, event, kStranger); }, false},
        {"set an event of an unknown id", [&] { return core_->SetEventName(9, event, kOwner); }, false},
        {"set an event", [&] { return core_->SetEventName(1, event, kOwner); }, true},
        {"receive with nothing waiting", [&] { return core_->ReceiveFrame(1, out, kOwner); }, false},
        {"receive for an unknown id", [&] { return core_->ReceiveFrame(9, out, kOwner); }, false},
        {"send while the port is closed", [&] { return core_->SendFrame(1, to_relay, kOwner); }, false},
        {"remove a pair from elsewhere", [&] { return core_->RemMapping(1, 100, 101, kStranger); }, false},
        {"remove the client from elsewhere", [&] { return core_->RemoveClient(1, kStranger); }, false},
        {"remove an unknown id", [&] { return core_->RemoveClient(9, kOwner); }, false},
        // The refused duplicate left the record as it was: one copy of the pair.
        {"remove the pair", [&] { return core_->RemMapping(1, 100, 101, kOwner); }, true},
        {"remove the pair again", [&] { return core_->RemMapping(1, 100, 101, kOwner); }, false},
        {"remove a pair of an unknown id", [&] { return core_->RemMapping(9, 100, 101, kOwner); }, false},
        {"remove the client", [&] { return core_->RemoveClient(1, kOwner); }, true},
        {"remove the client again", [&] { return core_->RemoveClient(1, kOwner); }, false},
        {"register the removed id anew", [&] { return core_->NewClient(1, "again", kStranger); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.call(), step.expected);
    }
    EXPECT_EQ(core_->ClientCount(), 1u);
    vlk::NamedEvent::Unlink(event);
}

// A registration loop of clients that never make their events leaves none behind.
TEST_F(SerialCoreTest, AnEventTheServerCreatedGoesWithItsClient)
{
    const std::string made = "uartgate-made-" + std::to_string(::getpid());
    // Linux keeps a named semaphore as a file in /dev/shm: the system name without its leading
    // slash, after "sem.". A name "/x" gives /dev/shm/sem.x.
    const fs::path file = "/dev/shm/sem." + vlk::NamedEvent::SystemName(made).substr(1);
    AddStandardClient(1);
    // Nobody has made this event yet, so the call creates it and the server has to clean it up.
    ASSERT_TRUE(core_->SetEventName(1, made, kOwner));
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(core_->SetEventName(1, made, kOwner)) << "the same name again keeps it";
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(core_->SetEventName(1, made + "-other", kOwner));
    EXPECT_FALSE(fs::exists(file)) << "replaced by another event";
    ASSERT_TRUE(core_->RemoveClient(1, kOwner));
    EXPECT_FALSE(fs::exists("/dev/shm/sem." + vlk::NamedEvent::SystemName(made + "-other").substr(1)));

    // An event the client made stays the client's.
    auto own = vlk::NamedEvent::CreateOrOpen(made);
    ASSERT_TRUE(own);
    AddStandardClient(2);
    ASSERT_TRUE(core_->SetEventName(2, made, kOwner));
    ASSERT_TRUE(core_->RemoveClient(2, kOwner));
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(SerialCoreTest, SendsPreambleThenTheFrameForRequestAddressesOnly)
{
    AddStandardClient(1);
    ASSERT_TRUE(Open());
    const framequeue::FrameBlock answer_address = MakeBlock(101, {1});
    const framequeue::FrameBlock unmapped = MakeBlock(102, {1});
    EXPECT_FALSE(core_->SendFrame(1, answer_address, kOwner));
    EXPECT_FALSE(core_->SendFrame(1, unmapped, kOwner));
    EXPECT_FALSE(core_->SendFrame(1, MakeBlock(100, {1}), kStranger));
    EXPECT_FALSE(core_->SendFrame(2, MakeBlock(100, {1}), kOwner));

    const framequeue::FrameBlock request = MakeBlock(100, {0, 0, 0, 0, 0});
    ASSERT_TRUE(core_->SendFrame(1, request, kOwner));
    const Bytes expected = PreambleAndWireImage(request);
    EXPECT_EQ(expected.size(), 16u + 14u);
    EXPECT_EQ(ReadAtRelay(expected.size()), expected);
    // Nothing else went out: not the refused frames.
    EXPECT_TRUE(pty_.ReadMaster(64, 200ms).empty());
}

TEST_F(SerialCoreTest, DeliversOneCopyToEveryClientWithTheAnswerAddress)
{
    const std::string base = "uartgate-deliver-" + std::to_string(getpid()) + "-";
    AddStandardClient(1);
    AddStandardClient(2);
    ASSERT_TRUE(core_->NewClient(3, "other answer", kOwner));
    ASSERT_TRUE(core_->AddMapping(3, 100, 102, kOwner));
    AddStandardClient(4);
    ASSERT_TRUE(core_->AddMapping(4, 200, 101, kOwner));  // a second pair with the same answer address

    std::vector<std::unique_ptr<vlk::NamedEvent>> events;
    for (std::int32_t id : {1, 2}) {
        events.push_back(vlk::NamedEvent::CreateOrOpen(base + std::to_string(id)));
        ASSERT_NE(events.back(), nullptr);
        ASSERT_TRUE(core_->SetEventName(id, base + std::to_string(id), kOwner));
    }
    ASSERT_TRUE(Open());

    const framequeue::FrameBlock answer = MakeBlock(101, {0x15, 0x6A, 0x00, 0x01});
    const Bytes wire = WireImage(answer);
    ASSERT_TRUE(pty_.WriteMaster({wire.begin(), wire.end()}));
    for (auto& event : events)
        EXPECT_TRUE(event->WaitFor(20s));

    ASSERT_TRUE(testsupport::WaitUntil([&] {
        framequeue::FrameBlock probe;
        return core_->ReceiveFrame(4, probe, kOwner) && probe.ToBytes() == answer.ToBytes();
    }));
    for (std::int32_t id : {1, 2}) {
        SCOPED_TRACE(id);
        framequeue::FrameBlock got;
        ASSERT_TRUE(core_->ReceiveFrame(id, got, kOwner));
        EXPECT_EQ(got.ToBytes(), answer.ToBytes());
        EXPECT_FALSE(core_->ReceiveFrame(id, got, kOwner));
    }
    framequeue::FrameBlock none;
    EXPECT_FALSE(core_->ReceiveFrame(4, none, kOwner));
    EXPECT_FALSE(core_->ReceiveFrame(3, none, kOwner));
    for (std::int32_t id : {1, 2})
        vlk::NamedEvent::Unlink(base + std::to_string(id));
}

// A block the line cannot carry is refused before it is queued: the port is
// not reopened for it (the settings that the test changed under it stay),
// and the next frame goes out as ever.
TEST_F(SerialCoreTest, ABlockTheLineCannotCarryIsRefusedAndThePortStaysAsItIs)
{
    AddStandardClient(1);
    ASSERT_TRUE(Open());
    termios tio{};
    ASSERT_EQ(tcgetattr(pty_.slave_fd(), &tio), 0);
    cfsetspeed(&tio, B9600);
    ASSERT_EQ(tcsetattr(pty_.slave_fd(), TCSANOW, &tio), 0);
    ASSERT_EQ(SlaveSpeed(), B9600);

    framequeue::FrameBlock too_long = MakeBlock(100, {});
    for (const std::uint32_t length : {kMaxSendLength + 1, 1024u, 0xFFFFFFFFu}) {
        too_long.length = length;
        EXPECT_FALSE(core_->SendFrame(1, too_long, kOwner)) << length;
    }

    const framequeue::FrameBlock next = MakeBlock(100, {7, 7});
    ASSERT_TRUE(core_->SendFrame(1, next, kOwner));
    const Bytes expected = PreambleAndWireImage(next);
    EXPECT_EQ(ReadAtRelay(expected.size()), expected);
    EXPECT_EQ(SlaveSpeed(), B9600) << "the port was reopened";
    EXPECT_TRUE(core_->IsPortOpen());
}

TEST_F(SerialCoreTest, HungUpPortIsClosedAndStaysClosed)
{
    AddStandardClient(1);
    ASSERT_TRUE(Open());
    pty_.CloseSlave();
    // Closing the master is what hangs up the terminal for the core's descriptor.
    pty_.CloseMaster();
    fs::remove(line_);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !core_->IsPortOpen(); }));
    EXPECT_FALSE(core_->SendFrame(1, MakeBlock(100, {1}), kOwner));
    std::string error;
    EXPECT_FALSE(core_->OpenPort(19200, kPty, error));
    EXPECT_TRUE(error.starts_with("Failed to open port:\n" + line_.string())) << error;
}

TEST_F(SerialCoreTest, TheLineStateWatcherHearsEveryChangeAndNothingElse)
{
    std::mutex mutex;
    std::vector<bool> heard;
    // Copies the list under the lock, since the core may call the watcher while the test reads.
    auto Heard = [&] {
        std::lock_guard lock(mutex);
        return heard;
    };
    core_->SetLineStateWatcher([&](bool connected) {
        std::lock_guard lock(mutex);
        heard.push_back(connected);
    });
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Open());  // a second open closes the line first
    core_->ClosePort();
    core_->ClosePort();
    EXPECT_FALSE(Open(kMissing));
    // The first open gives true, the second false then true, the close false. Closing a closed
    // line and failing to open from the closed state change nothing, so they add nothing.
    EXPECT_EQ(Heard(), (std::vector<bool>{true, false, true, false}));

    ASSERT_TRUE(Open());
    pty_.CloseSlave();
    pty_.CloseMaster();
    // Four entries so far, then true for the open and false for the hang-up.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Heard().size() == 6; }));
    EXPECT_FALSE(Heard().back()) << "a hung-up device";

    // The watcher refers to locals of this test, while the core lives on in the fixture, so it
    // must be taken out before the test ends.
    core_->SetLineStateWatcher({});
    core_->ClosePort();
    EXPECT_EQ(Heard().size(), 6u);
}

// The frame pipes' reader hands its blocks over with Carrier::CallerWhenIdle:
// on an idle line it writes the frame itself, which takes at least the
// pause; a line that is busy, or has blocks waiting, takes the block in turn.
TEST_F(SerialCoreTest, ACallerWritesItsBlockItselfOnlyWhenTheLineIsIdle)
{
    AddStandardClient(1);
    ASSERT_TRUE(Open());
    const auto here = CSerialCore::Carrier::CallerWhenIdle;

    const framequeue::FrameBlock alone = MakeBlock(100, {1, 2, 3});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(core_->SendFrame(1, alone, kOwner, here));
    EXPECT_GE(std::chrono::steady_clock::now() - start, CSerialCore::kPreamblePause) << "written on this thread";
    EXPECT_EQ(ReadAtRelay(PreambleAndWireImage(alone).size()), PreambleAndWireImage(alone));

    // The sender thread has the first block: the caller's goes after it.
    const framequeue::FrameBlock first = MakeBlock(100, {4});
    const framequeue::FrameBlock second = MakeBlock(100, {5});
    ASSERT_TRUE(core_->SendFrame(1, first, kOwner));
    ASSERT_TRUE(core_->SendFrame(1, second, kOwner, here));
    Bytes expected = PreambleAndWireImage(first);
    const Bytes then = PreambleAndWireImage(second);
    expected.insert(expected.end(), then.begin(), then.end());
    EXPECT_EQ(ReadAtRelay(expected.size()), expected);

    // A block whose caller has given up is taken and never written.
    framequeue::FrameBlock late = MakeBlock(100, {6});
    ASSERT_TRUE(framedeadline::Stamp(late, framedeadline::NowNs()));
    EXPECT_TRUE(core_->SendFrame(1, late, kOwner, here));
    EXPECT_TRUE(pty_.ReadMaster(64, 200ms).empty());
}

// The pause before each frame: at least its time, and a close (the cancel
// event) ends it, in its long part at once and in its last millisecond
// when that is over.
TEST(LinePause, LastsItsTimeAndEndsWithTheCancelEvent)
{
    const vlk::UniqueFd cancel(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    ASSERT_GE(cancel.get(), 0);
    UseFineTimerSlack();
    for (const auto time : {std::chrono::microseconds(300), std::chrono::microseconds(20'000)}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(WaitUnlessCancelled(cancel.get(), time));
        EXPECT_GE(std::chrono::steady_clock::now() - start, time);
    }

    const std::uint64_t one = 1;
    ASSERT_EQ(write(cancel.get(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
    EXPECT_FALSE(WaitUnlessCancelled(cancel.get(), std::chrono::microseconds(300))) << "within the last millisecond";
    EXPECT_FALSE(WaitUnlessCancelled(cancel.get(), std::chrono::hours(1))) << "before its last millisecond";
}

// The relay's end reads nothing, so the sender blocks in a write; closing
// the port must still end at once, and so must the core.
TEST_F(SerialCoreTest, ClosesWhileTheSenderIsBlockedInAWrite)
{
    AddStandardClient(1);
    ASSERT_TRUE(Open());
    framequeue::FrameBlock big = MakeBlock(100, Bytes(kMaxSendLength, 0x6A));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(core_->SendFrame(1, big, kOwner));
    // The line's buffer is full once the slave side takes no more.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        pollfd slave{pty_.slave_fd(), POLLOUT, 0};
        return poll(&slave, 1, 0) == 0;
    }));
    core_->ClosePort();
    EXPECT_FALSE(core_->IsPortOpen());
    core_.reset();
}

// Frames in both directions while the port is opened and closed over and
// over; afterwards the line still works both ways.
TEST_F(SerialCoreTest, TrafficWhileThePortOpensAndCloses)
{
    AddStandardClient(1);
    std::atomic<bool> done{false};
    const Bytes answer_wire = WireImage(MakeBlock(101, {1, 2, 3}));
    std::thread relay([&] {
        while (!done) {
            pty_.WriteMaster({answer_wire.begin(), answer_wire.end()});
            pty_.ReadMaster(4096, 5ms);
        }
    });
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(Open());
        core_->SendFrame(1, MakeBlock(100, {static_cast<std::uint8_t>(round)}), kOwner);
        framequeue::FrameBlock ignored;
        core_->ReceiveFrame(1, ignored, kOwner);
        core_->ClosePort();
    }
    done = true;
    relay.join();

    ASSERT_TRUE(Open());
    while (pty_.ReadMaster(4096, 100ms).size() > 0) {
    }
    framequeue::FrameBlock drained;
    while (core_->ReceiveFrame(1, drained, kOwner)) {
    }
    ASSERT_TRUE(pty_.WriteMaster({answer_wire.begin(), answer_wire.end()}));
    framequeue::FrameBlock got;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return core_->ReceiveFrame(1, got, kOwner); }));
    EXPECT_EQ(Payload(got), (Bytes{1, 2, 3}));
    const framequeue::FrameBlock request = MakeBlock(100, {9});
    ASSERT_TRUE(core_->SendFrame(1, request, kOwner));
    const Bytes expected = PreambleAndWireImage(request);
    EXPECT_EQ(ReadAtRelay(expected.size()), expected);
}

}  // namespace
}  // namespace uartgate::test
