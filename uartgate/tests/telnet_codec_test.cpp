// The Telnet core of the network serial ports: escaping, negotiation as
// ser2net and faulty peers do it, the COM port option's replies, untrusted
// input (the fuzz target's inputs replayed), and the port names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "telnet_check.h"
#include "uartgate/net_address.h"
#include "uartgate/telnet_codec.h"

namespace uartgate::telnet {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kEcho = 1;

Bytes Opening()
{
    CTelnetCodec codec;
    return codec.Start(true);
}

TEST(TelnetCodec, OpensAskingForBinaryBothWaysAndOfferingTheComPortOption)
{
    EXPECT_EQ(Opening(), (Bytes{kIac, kWill, kOptionBinary, kIac, kDo, kOptionBinary, kIac, kDo,
                                kOptionSuppressGoAhead, kIac, kWill, kOptionComPort}));
    // Started without the opening, the codec counts the COM port option as refused before the far
    // end has said anything.
    CTelnetCodec raw;
    raw.Start(false);
    EXPECT_EQ(raw.com_port(), ComPortState::Refused);
}

TEST(TelnetCodec, EscapesIacAndFeedsItBack)
{
    // Seven bytes with three IACs, two of them adjacent, become ten. The codec below is not
    // started: undoing the escape needs no negotiation.
    const Bytes line{0x6A, 0x6A, kIac, 0x00, kIac, kIac, 0x4B};
    Bytes escaped;
    CTelnetCodec::Escape(line, escaped);
    EXPECT_EQ(escaped, (Bytes{0x6A, 0x6A, kIac, kIac, 0x00, kIac, kIac, kIac, kIac, 0x4B}));
    CTelnetCodec codec;
    FeedOutput out;
    codec.Feed(escaped, out);
    EXPECT_EQ(out.data, line);
    EXPECT_TRUE(out.answer.empty());
}

// answer leaves out the codec's own opening; com_port is the state once all of from_peer has been
// fed.
struct NegotiationCase {
    const char* what;
    Bytes from_peer;
    Bytes answer;
    ComPortState com_port;
};

TEST(TelnetCodec, NegotiatesOnlyWhatTheLineNeedsAndNeverAnswersInALoop)
{
    // The opening has already asked for binary both ways, the far end's go-ahead suppression and
    // the COM port option, so agreement to these gets no answer. In ser2net's case that leaves two
    // answers for seven commands: WILL for go-ahead suppression on this side, which the opening
    // did not offer, and DONT for echo. The far end's own DONT for echo changes nothing, as echo
    // was off.
    const NegotiationCase cases[] = {
        // What ser2net's telnet(rfc2217) accepter sends when a client connects.
        {"ser2net's opening",
         {kIac, kWill, kOptionSuppressGoAhead,
          kIac, kDo,   kOptionSuppressGoAhead,
          kIac, kWill, kEcho,
          kIac, kDont, kEcho,
          kIac, kDo,   kOptionBinary,
          kIac, kWill, kOptionBinary,
          kIac, kDo,   kOptionComPort},
         {kIac, kWill, kOptionSuppressGoAhead, kIac, kDont, kEcho},
         ComPortState::Accepted},
        {"refuses the COM port option", {kIac, kDont, kOptionComPort}, {}, ComPortState::Refused},
        {"other options are refused both ways",
         {kIac, kDo, 24, kIac, kWill, 31},
         {kIac, kWont, 24, kIac, kDont, 31},
         ComPortState::Asked},
        {"an option on is not answered again",
         {kIac, kDo, kOptionSuppressGoAhead, kIac, kDo, kOptionSuppressGoAhead, kIac, kWill, kOptionBinary, kIac, kWill,
          kOptionBinary},
         {kIac, kWill, kOptionSuppressGoAhead},
         ComPortState::Asked},
        {"an option turned off is confirmed once",
         {kIac, kWill, kOptionBinary, kIac, kWont, kOptionBinary, kIac, kWont, kOptionBinary},
         {kIac, kDont, kOptionBinary},
         ComPortState::Asked},
        {"the COM port option withdrawn after it was taken",
         {kIac, kDo, kOptionComPort, kIac, kDont, kOptionComPort},
         {kIac, kWont, kOptionComPort},
         ComPortState::Refused},
    };
    for (const NegotiationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new codec each time, since options agreed in one case would silence answers in the
        // next.
        CTelnetCodec codec;
        codec.Start(true);
        FeedOutput out;
        codec.Feed(c.from_peer, out);
        EXPECT_EQ(out.answer, c.answer);
        EXPECT_EQ(codec.com_port(), c.com_port);
        // Commands must leave no byte behind on the line.
        EXPECT_TRUE(out.data.empty());
    }
}

TEST(TelnetCodec, TakesComPortRepliesAndDropsBrokenOrLongSubnegotiations)
{
    CTelnetCodec codec;
    codec.Start(true);
    // The replies come as 101 and 102, RFC 2217's client commands plus 100, and are expected under
    // the client's constants. The rate is sent high byte first: 0x4B00 = 75 * 256 = 19200. The
    // broken subnegotiation is lost, but the DO that breaks it is still carried out and gives the
    // only answer, and 0x41 after it is line data.
    Bytes input{kIac, kSb, kOptionComPort, 101, 0x00, 0x00, 0x4B, 0x00, kIac, kSe,  // 19200 baud
                kIac, kSb, kOptionComPort, 102, kIac, kIac, kIac, kSe,              // an escaped 255
                kIac, kSb, kOptionComPort, 3, 1, kIac, kSe,                         // a client's command: not a reply
                kIac, kSb, 24, 0, kIac, kSe,                                        // another option's
                kIac, kSb, kOptionComPort, 103, 1, kIac, kDo, kOptionSuppressGoAhead,  // broken off by a command
                0x41};
    // kMaxSubnegotiation value bytes on top of the option and command go over the limit. None of
    // the dropped bytes may reach the line, and IAC SE must still end the block, so that 0x42 is
    // data again.
    input.insert(input.end(), {kIac, kSb, kOptionComPort, 104});
    input.insert(input.end(), kMaxSubnegotiation, 0x07);
    input.insert(input.end(), {kIac, kSe, 0x42});
    FeedOutput out;
    codec.Feed(input, out);
    ASSERT_EQ(out.replies.size(), 2u);
    EXPECT_EQ(out.replies[0].command, kSetBaudRate);
    EXPECT_EQ(out.replies[0].value, (Bytes{0x00, 0x00, 0x4B, 0x00}));
    EXPECT_EQ(out.replies[1].command, kSetDataSize);
    EXPECT_EQ(out.replies[1].value, (Bytes{kIac}));
    EXPECT_EQ(out.data, (Bytes{0x41, 0x42}));
    EXPECT_EQ(out.answer, (Bytes{kIac, kWill, kOptionSuppressGoAhead}));
    // Only the 255 inside the value is doubled; the IACs that frame the message stay single.
    EXPECT_EQ(CTelnetCodec::ComPortMessage(kSetBaudRate, Bytes{0x00, 0x00, 0x4B, kIac}),
              (Bytes{kIac, kSb, kOptionComPort, kSetBaudRate, 0x00, 0x00, 0x4B, kIac, kIac, kIac, kSe}));
}

Bytes ReadFile(const std::filesystem::path& path)
{
    // Binary mode and unformatted iterators keep the bytes as they are, line ends and blanks
    // included.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TelnetCodec, FuzzInputsKeepItsProperties)
{
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(UARTGATE_TELNET_CORPUS)) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(test::CheckTelnetInput(ReadFile(entry.path())), "");
        // Counted because an empty directory would otherwise pass without checking anything.
        ++inputs;
    }
    EXPECT_GT(inputs, 0u) << "the seed corpus is missing";
}

}  // namespace
}  // namespace uartgate::telnet

namespace uartgate {
namespace {

// For a refused name only name, ok and error are compared; the fields between are fillers.
struct NameCase {
    const char* name;
    bool ok;
    NetScheme scheme;
    bool tls;
    const char* host;
    std::uint16_t port;
    const char* error;  // after "NAME: "
};

TEST(NetAddress, ParsesTheTwoFormsAndSaysWhatIsWrongWithOthers)
{
    // The port limits are tried at 0 and 65535, and 4001x shows that the whole rest must be a
    // number. The brackets of an IPv6 address are not part of the host, so [::1] gives ::1.
    const NameCase cases[] = {
        {"rfc2217://127.0.0.1:4001", true, NetScheme::Rfc2217, false, "127.0.0.1", 4001, ""},
        {"tcp://station-12.example:7000", true, NetScheme::Tcp, false, "station-12.example", 7000, ""},
        {"tcp://[::1]:65535", true, NetScheme::Tcp, false, "::1", 65535, ""},
        {"rfc2217s://relays.example:4001", true, NetScheme::Rfc2217, true, "relays.example", 4001, ""},
        {"tcps://10.0.0.1:4002", true, NetScheme::Tcp, true, "10.0.0.1", 4002, ""},
        {"tcp://127.0.0.1", false, NetScheme::Tcp, false, "", 0, "the port number is missing (HOST:PORT)"},
        {"tcp://127.0.0.1:0", false, NetScheme::Tcp, false, "", 0, "the port number is 1 to 65535"},
        {"tcp://127.0.0.1:4001x", false, NetScheme::Tcp, false, "", 0, "the port number is 1 to 65535"},
        {"tcp://:4001", false, NetScheme::Tcp, false, "", 0, "no host name or address before the port number"},
        {"tcp://a b:4001", false, NetScheme::Tcp, false, "", 0, "no host name or address before the port number"},
        {"tcp://[::1]4001", false, NetScheme::Tcp, false, "", 0, "an IPv6 address is written [ADDRESS]:PORT"},
        {"tcp://[zz]:4001", false, NetScheme::Tcp, false, "", 0, "no IPv6 address in the brackets"},
        {"ftp://host:21", false, NetScheme::Tcp, false, "", 0,
         "not a network port (rfc2217://HOST:PORT or tcp://HOST:PORT, rfc2217s:// or tcps:// over TLS)"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds for the refused names as well, the ftp one included: it tells a network name from
        // a device path and says nothing on whether the name parses.
        EXPECT_TRUE(IsNetPortName(c.name));
        std::string error;
        const auto address = ParseNetAddress(c.name, error);
        // Must stop the test on a mismatch, since address is dereferenced below.
        ASSERT_EQ(address.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(error, std::string(c.name) + ": " + c.error);
            continue;
        }
        EXPECT_EQ(address->scheme, c.scheme);
        EXPECT_EQ(address->tls, c.tls);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->name, c.name);
    }
    EXPECT_FALSE(IsNetPortName("/dev/ttyUSB0"));
}

}  // namespace
}  // namespace uartgate
