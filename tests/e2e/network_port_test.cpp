// The serial line server on network serial ports, against the real ser2net
// on 127.0.0.1 in front of relay-sim's pseudo-terminal: a telnet(rfc2217)
// and a raw tcp accepter. The line server's core in this process (so that
// its messages can be read), and the whole chain (libraries, frame hub,
// line server by activation) through each accepter. relay-sim reports the
// pause it saw between each preamble and its frame (checked as
// ExpectPausesKept says), and the speed its line was set to. Faults: ser2net
// killed and started again, a port where nothing listens, peers of the
// test's own that close at once, refuse the COM port option, answer another
// baud rate or send nothing but Telnet commands. Over TLS: the far end verified against the system's store and
// against a pinned certificate. The program ends with status 77 (skipped)
// where ser2net is not installed.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>

#include "model/parameter_block.h"
#include "rpc_request.h"
#include "rpc_zek/zek_variant.h"
#include "testsupport/chain_fixture.h"
#include "testsupport/ser2net.h"
#include "testsupport/testsupport.h"
#include "uartgate/serial_core.h"
#include "uartgate/serial_settings.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using relaysim::test::Request;

constexpr std::int32_t kClient = 1;
constexpr pid_t kOwner = 4242;
constexpr std::int32_t kRequestAddress = 100;
constexpr std::int32_t kAnswerAddress = 101;
constexpr std::uint16_t kBaud = 19200;
constexpr long kPauseMicroseconds = 50'000;
// Each pause relay-sim sees is also moved by ser2net's and relay-sim's own
// scheduling: on a loaded machine (load average 20 to 25 on 15 cores) a
// preamble reached the pseudo-terminal up to 11 ms later than its frame's
// pause allowed. A frame sent without the wait comes with no pause (a few
// byte times); one after a wait that a buffer took away with a fraction of
// it. What is checked: every pause above half the pause, and half of them
// within the scheduling's reach of the whole pause.
constexpr long kPauseFloorMicroseconds = kPauseMicroseconds / 2;
constexpr long kMedianSlackMicroseconds = 2'000;

// Each line of relay-sim's report: "pause US baud N".
struct Seen {
    long pause_us = 0;
    std::uint32_t baud = 0;
};

std::vector<Seen> ReadReport(const fs::path& file)
{
    std::vector<Seen> seen;
    std::ifstream in(file);
    std::string word_pause, word_baud;
    Seen s;
    while (in >> word_pause >> s.pause_us >> word_baud >> s.baud)
        seen.push_back(s);
    return seen;
}

// The pauses relay-sim saw, as kPauseFloorMicroseconds says.
void ExpectPausesKept(const std::vector<Seen>& seen)
{
    ASSERT_FALSE(seen.empty());
    std::vector<long> pauses;
    for (const Seen& s : seen) {
        EXPECT_GE(s.pause_us, kPauseFloorMicroseconds);
        pauses.push_back(s.pause_us);
    }
    std::sort(pauses.begin(), pauses.end());
    EXPECT_GE(pauses[pauses.size() / 2], kPauseMicroseconds - kMedianSlackMicroseconds) << "the median pause";
}

// A peer of the test's own on 127.0.0.1: accepts one connection, sends its
// script at once, then ends its side at once or not, reading what comes
// until the other side closes or the object goes.
class ScriptedPeer {
public:
    ScriptedPeer(Bytes script, bool close_at_once) : script_(std::move(script)), close_at_once_(close_at_once)
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool listening = listener_ >= 0 &&
                               bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                               listen(listener_, 1) == 0 &&
                               getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        if (!listening)
            throw std::runtime_error("the scripted peer cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedPeer()
    {
        done_ = true;
        thread_.join();
        close(listener_);
    }
    std::uint16_t port() const { return port_; }

private:
    void Serve()
    {
        pollfd wait{listener_, POLLIN, 0};
        for (int slices = 0; slices < 200 && !done_; ++slices) {
            if (poll(&wait, 1, 50) == 1)
                break;
        }
        if (done_)
            return;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        [[maybe_unused]] const auto sent = send(fd, script_.data(), script_.size(), MSG_NOSIGNAL);
        // Closing at once is an end of stream first, so that what the line
        // server sent meanwhile does not turn it into a reset.
        if (close_at_once_)
            shutdown(fd, SHUT_WR);
        while (!done_) {
            pollfd in{fd, POLLIN, 0};
            std::uint8_t sink[256];
            if (poll(&in, 1, 50) == 1 && recv(fd, sink, sizeof sink, 0) <= 0)
                break;
        }
        close(fd);
    }

    Bytes script_;
    const bool close_at_once_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Telnet as the scripts speak it.
constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WILL = 251, SB = 250, SE = 240, NOP = 241, COM = 44;

Bytes ComPortReply(std::uint8_t command, Bytes value)
{
    value.insert(value.begin(), {IAC, SB, COM, static_cast<std::uint8_t>(command + 100)});
    value.push_back(IAC);
    value.push_back(SE);
    return value;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class NetworkPortTest : public ::testing::Test {
protected:
    NetworkPortTest()
        : relay_({24, {"--report", (dir_.path() / "report").string()}}, dir_.path(), "relay"),
          ser2net_(dir_.path(), relay_.line_path())
    {
        roots_.sys_class_tty = dir_.path() / "no-sys";
        roots_.dev = dir_.path() / "no-dev";
        roots_.by_id = dir_.path() / "no-by-id";
        core_ = std::make_unique<uartgate::CSerialCore>(roots_);
        EXPECT_TRUE(core_->NewClient(kClient, "network port test", kOwner));
        EXPECT_TRUE(core_->AddMapping(kClient, kRequestAddress, kAnswerAddress, kOwner));
    }

    // Lists the port names as the extra ports; the core's port list is theirs.
    void ListPorts(const std::vector<std::string>& ports)
    {
        std::string joined;
        for (const std::string& p : ports)
            joined += p + ";";
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, uartgate::kSettingsKey, true, key),
                  vlk::RegStatus::Ok);
        ASSERT_EQ(key.WriteString(uartgate::kExtraPortsValue, joined), vlk::RegStatus::Ok);
        core_->BuildPortList();
    }

    void PinCertificate(const fs::path& file)
    {
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, uartgate::kSettingsKey, true, key),
                  vlk::RegStatus::Ok);
        ASSERT_EQ(key.WriteString(uartgate::kTlsCertificateValue, file.string()), vlk::RegStatus::Ok);
    }

    // Opens the one port; the core's message when that fails.
    std::string OpenOnly(const std::string& port)
    {
        ListPorts({port});
        std::string error;
        return core_->OpenPort(kBaud, 0, error) ? std::string() : error;
    }

    // One exchange through the core; the answer's RPC frame, or nothing.
    std::optional<Bytes> Exchange(const Bytes& request, std::chrono::milliseconds wait = 10s)
    {
        framequeue::FrameBlock block;
        block.address = kRequestAddress;
        block.length = static_cast<std::uint32_t>(request.size());
        std::copy(request.begin(), request.end(), block.data.begin());
        if (!core_->SendFrame(kClient, block, kOwner))
            return std::nullopt;
        framequeue::FrameBlock answer;
        if (!testsupport::WaitUntil([&] { return core_->ReceiveFrame(kClient, answer, kOwner); }, wait))
            return std::nullopt;
        return Bytes(answer.data.begin(), answer.data.begin() + answer.length);
    }

    bool Identifies(std::uint16_t sequence, std::chrono::milliseconds wait = 10s)
    {
        return Exchange(Request(zek::kProcIdentify, sequence, {0}), wait).has_value();
    }

    testsupport::TestEnvironment env_;
    testsupport::TempDir dir_;
    chain::RelaySim relay_;
    testsupport::Ser2net ser2net_;
    uartgate::SerialPortRoots roots_;
    std::unique_ptr<uartgate::CSerialCore> core_;
};

TEST_F(NetworkPortTest, ReadsWritesAndReadsBackThroughEachAccepterWithThePauseKept)
{
    Bytes block(16);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(0x21 + i);
    std::uint16_t sequence = 1;
    std::size_t exchanges = 0;
    for (const std::string& url : {ser2net_.Rfc2217Url(), ser2net_.TcpUrl()}) {
        SCOPED_TRACE(url);
        ASSERT_EQ(OpenOnly(url), "");
        ASSERT_TRUE(Identifies(sequence++));
        block[0] = static_cast<std::uint8_t>(block[0] + 1);
        ASSERT_TRUE(Exchange(Request(zek::kProcWriteParameter, sequence++, block)).has_value());
        const auto read = Exchange(Request(zek::kProcReadParameter, sequence++, {0, 0}));
        ASSERT_TRUE(read.has_value());
        ASSERT_GE(read->size(), rpc::kRpcHeaderSize + block.size());
        EXPECT_EQ(Bytes(read->end() - static_cast<std::ptrdiff_t>(block.size()), read->end()), block);
        const auto stored = relay_.StoredBlock();
        EXPECT_EQ(Bytes(stored.begin(), stored.end()), block);
        exchanges += 3;
        if (url == ser2net_.Rfc2217Url()) {
            // ser2net's configuration says 9600: the 19200 on the relay's
            // line came through RFC 2217.
            const auto seen = ReadReport(dir_.path() / "report");
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back().baud, kBaud);
        }
        core_->ClosePort();
    }
    const auto seen = ReadReport(dir_.path() / "report");
    ASSERT_EQ(seen.size(), exchanges);
    ExpectPausesKept(seen);
}

TEST_F(NetworkPortTest, Ser2netKilledAndStartedAgainEndsOneExchangeAndTheNextWorks)
{
    for (const std::string& url : {ser2net_.Rfc2217Url(), ser2net_.TcpUrl()}) {
        SCOPED_TRACE(url);
        ASSERT_EQ(OpenOnly(url), "");
        ASSERT_TRUE(Identifies(1));
        ser2net_.Kill();
        // The line server sees its connection end and says so; the line stays
        // connected, waiting for the next request.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !core_->LastLineFault().empty(); }));
        EXPECT_EQ(core_->LastLineFault(), url + ": the far end closed the connection");
        EXPECT_TRUE(core_->IsPortOpen());
        // Nothing listens now: the request ends like one to a silent relay.
        EXPECT_FALSE(Identifies(2, 1s));
        EXPECT_EQ(core_->LastLineFault(), url + ": connection refused");
        ser2net_.Start();
        EXPECT_TRUE(Identifies(3));
        EXPECT_TRUE(Identifies(4));
        core_->ClosePort();
    }
}

struct PeerCase {
    const char* what;
    bool rfc2217;
    Bytes script;
    bool close_at_once;
    const char* message;  // after "URL: "
};

TEST_F(NetworkPortTest, FaultyPeersAreRefusedWithTheirCauseAndTheNextOpenWorks)
{
    const Bytes accept_com_port{IAC, DO, COM};
    const PeerCase cases[] = {
        {"closes at once", true, {}, true, "the far end closed the connection"},
        {"refuses the COM port option", true, {IAC, DONT, COM}, false,
         "does not take the COM port option (RFC 2217)"},
        {"takes another baud rate", true,
         Concat({accept_com_port, ComPortReply(1, {0, 0, 0x25, 0x80}), ComPortReply(2, {8}), ComPortReply(3, {1}),
                 ComPortReply(4, {1})}),
         false, "does not take 19200 baud"},
        {"takes no 8 data bits", true,
         Concat({accept_com_port, ComPortReply(1, {0, 0, 0x4B, 0x00}), ComPortReply(2, {7}), ComPortReply(3, {1}),
                 ComPortReply(4, {1})}),
         false, "does not take 8 data bits"},
        {"sends only Telnet garbage", true,
         {IAC, NOP, IAC, WILL, 99, IAC, SB, COM, 200, 1, 2, IAC, 7, IAC, IAC, 0x6A, IAC, SB, 1, IAC, SE, IAC, DO, 1},
         false, "no answer to the COM port option (RFC 2217); is it a Telnet port?"},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer(c.script, c.close_at_once);
        const std::string url = "rfc2217://127.0.0.1:" + std::to_string(peer.port());
        EXPECT_EQ(OpenOnly(url), url + ": " + c.message);
        EXPECT_FALSE(core_->IsPortOpen());
    }
    const std::string nobody = "rfc2217://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort());
    EXPECT_EQ(OpenOnly(nobody), nobody + ": connection refused");
    const std::string bad_name = "tcp://127.0.0.1:99999";
    EXPECT_EQ(OpenOnly(bad_name), bad_name + ": the port number is 1 to 65535");

    ASSERT_EQ(OpenOnly(ser2net_.Rfc2217Url()), "");
    EXPECT_TRUE(Identifies(1));
    // A name is looked up (in /etc/hosts: no traffic beyond this machine),
    // and each of its addresses tried: ser2net listens on 127.0.0.1 only.
    const std::string url = ser2net_.Rfc2217Url();
    const std::string by_name = "rfc2217://localhost:" + url.substr(url.rfind(':') + 1);
    ASSERT_EQ(OpenOnly(by_name), "");
    EXPECT_TRUE(Identifies(2));
}

TEST_F(NetworkPortTest, RawPeerThatClosesAtOnceEndsTheExchangeWithItsCause)
{
    {
        ScriptedPeer peer({}, true);
        const std::string url = "tcp://127.0.0.1:" + std::to_string(peer.port());
        // A raw port has nothing to negotiate: the connection is made, and
        // its end is seen by the line server's reader.
        ASSERT_EQ(OpenOnly(url), "");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !core_->LastLineFault().empty(); }));
        EXPECT_EQ(core_->LastLineFault(), url + ": the far end closed the connection");
        EXPECT_FALSE(Identifies(1, 1s));
    }
    ASSERT_EQ(OpenOnly(ser2net_.TcpUrl()), "");
    EXPECT_TRUE(Identifies(2));
}

TEST_F(NetworkPortTest, TlsPortsVerifyTheFarEndAndCarryTheLine)
{
    const fs::path folder = dir_.path() / "tls";
    fs::create_directory(folder);
    const auto identity = testsupport::MakeSelfSignedIdentity(folder, "ser2net");
    const auto stranger = testsupport::MakeSelfSignedIdentity(folder, "stranger");
    testsupport::Ser2net secure(folder, relay_.line_path(), 9600, identity);
    const std::string untrusted = ": the far end's certificate is not trusted: self-signed certificate";

    // No certificate pinned: the system's store knows no self-signed one.
    EXPECT_EQ(OpenOnly(secure.Rfc2217sUrl()), secure.Rfc2217sUrl() + untrusted);
    PinCertificate(stranger.certificate);
    EXPECT_EQ(OpenOnly(secure.TcpsUrl()), secure.TcpsUrl() + untrusted);
    PinCertificate(folder / "missing.pem");
    EXPECT_EQ(OpenOnly(secure.TcpsUrl()),
              secure.TcpsUrl() + ": the pinned certificate " + (folder / "missing.pem").string() + " cannot be read");

    PinCertificate(identity.certificate);
    std::uint16_t sequence = 1;
    for (const std::string& url : {secure.Rfc2217sUrl(), secure.TcpsUrl()}) {
        SCOPED_TRACE(url);
        ASSERT_EQ(OpenOnly(url), "");
        EXPECT_TRUE(Identifies(sequence++));
        const auto read = Exchange(Request(zek::kProcReadParameter, sequence++, {0, 0}));
        EXPECT_TRUE(read.has_value());
        if (url == secure.Rfc2217sUrl()) {
            const auto seen = ReadReport(dir_.path() / "report");
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back().baud, kBaud);
        }
        core_->ClosePort();
    }
    ExpectPausesKept(ReadReport(dir_.path() / "report"));
}

// zekctl line connect URL, as a user connects the line, then the device
// client library through the frame hub and the line server.
TEST_F(NetworkPortTest, TheWholeChainReadsWritesAndReadsBackThroughEachAccepter)
{
    // The chain has a relay-sim of its own; ser2net here stands in front of it.
    chain::Chain road({24, {"--report", (dir_.path() / "chain-report").string()}});
    const fs::path folder = dir_.path() / "chain";
    fs::create_directory(folder);
    testsupport::Ser2net server(folder, road.relay().line_path());
    const auto zekctl = [](std::vector<std::string> words) {
        words.insert(words.begin(), (testsupport::BuildBin() / "zekctl").string());
        return testsupport::Run(words);
    };

    const std::string nobody = "rfc2217://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort());
    const auto refused = zekctl({"line", "connect", nobody});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find(nobody + ": connection refused"), std::string::npos) << refused.err;

    std::uint8_t seed = 0x30;
    for (const std::string& url : {server.Rfc2217Url(), server.TcpUrl()}) {
        SCOPED_TRACE(url);
        const auto connected = zekctl({"line", "connect", url});
        ASSERT_EQ(connected.status, 0) << connected.err;
        EXPECT_NE(connected.out.find("connected " + url), std::string::npos) << connected.out;
        auto client = road.Load("libCallwire32.so");
        ASSERT_TRUE(client->ok());
        std::array<std::uint8_t, 16> read{};
        ASSERT_EQ((*client)->ReadParameter(read.data()), 0u);
        vlk::dt_parameter p;
        for (std::size_t i = 0; i < 15; ++i)
            p.block[i] = static_cast<std::uint8_t>(seed + 3 * i);
        seed = static_cast<std::uint8_t>(seed + 1);
        p.hardware_type = 6;
        p.block[15] = vlk::ParameterChecksum(p);
        std::uint32_t w[4];
        std::memcpy(w, p.block.data(), sizeof w);
        ASSERT_EQ((*client)->WriteParameter(w[0], w[1], w[2], w[3]), 0u);
        ASSERT_EQ((*client)->ReadParameter(read.data()), 0u);
        EXPECT_EQ(read, p.block);
        EXPECT_EQ(road.StoredBlock(), p.block);
        EXPECT_EQ(zekctl({"line", "disconnect"}).status, 0);
    }
    ExpectPausesKept(ReadReport(dir_.path() / "chain-report"));
}

}  // namespace

int main(int argc, char** argv)
{
    if (!testsupport::Ser2net::Program()) {
        std::fprintf(stderr, "ser2net is not installed (scripts/install-packages installs it): skipped\n");
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
