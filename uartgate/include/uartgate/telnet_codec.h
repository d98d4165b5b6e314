#pragma once
// Telnet with the COM port control option, as a network serial port speaks
// it: the bytes of the line with IAC doubled, option negotiation, and the
// COM port option's subnegotiations (set baud rate, data size, parity, stop
// size, flow control, purge) and the far end's replies to them.
//
// No input and output of its own: Feed takes what came from the far end and
// gives the line's bytes, the bytes to send back (answers to negotiation)
// and the COM port replies; Escape and ComPortMessage make what goes out.
// Everything from the far end is untrusted: unknown commands are skipped,
// options other than BINARY, SUPPRESS-GO-AHEAD and COM-PORT-OPTION are
// refused, a subnegotiation longer than kMaxSubnegotiation is dropped whole,
// and each input byte causes at most three bytes of answer.
//
// One object per connection; not thread-safe (its user feeds from one thread).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace uartgate::telnet {

inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

inline constexpr std::uint8_t kOptionBinary = 0;
inline constexpr std::uint8_t kOptionSuppressGoAhead = 3;
inline constexpr std::uint8_t kOptionComPort = 44;

// COM port option commands as the client sends them; the server's reply to
// command c is numbered c + kServerReplyOffset.
enum ComPortCommand : std::uint8_t {
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kPurgeData = 12,
};
inline constexpr std::uint8_t kServerReplyOffset = 100;
inline constexpr std::uint8_t kParityNone = 1;
inline constexpr std::uint8_t kStopSizeOne = 1;
inline constexpr std::uint8_t kControlNoFlowControl = 1;
inline constexpr std::uint8_t kPurgeBoth = 3;

// The longest subnegotiation kept (option, command and value); COM port
// replies are at most six bytes.
inline constexpr std::size_t kMaxSubnegotiation = 32;

// A reply of the far end to a COM port command, numbered as the command.
struct ComPortReply {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> value;
};

// What one Feed made.
struct FeedOutput {
    std::vector<std::uint8_t> data;     // the line's bytes
    std::vector<std::uint8_t> answer;   // to be sent to the far end
    std::vector<ComPortReply> replies;  // in the order received
};

// The far end's word on the COM port option.
enum class ComPortState { Asked, Accepted, Refused };

class CTelnetCodec {
public:
    // The opening: asks for BINARY both ways and SUPPRESS-GO-AHEAD, and with
    // com_port offers the COM port option (the client's WILL).
    std::vector<std::uint8_t> Start(bool com_port);

    // Bytes from the far end; appends to out.
    void Feed(std::span<const std::uint8_t> bytes, FeedOutput& out);

    ComPortState com_port() const { return com_port_; }

    // The line's bytes with every IAC doubled, appended to out.
    static void Escape(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);
    // IAC SB COM-PORT-OPTION command value IAC SE, the value escaped.
    static std::vector<std::uint8_t> ComPortMessage(std::uint8_t command, std::span<const std::uint8_t> value);

private:
    enum class State { Data, Iac, Verb, Sub, SubIac };
    // Per option and side: whether it is on and whether we asked for it.
    struct Side {
        bool on = false;
        bool asked = false;
    };

    void Ask(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& out);
    void Negotiate(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& answer);
    bool Accepts(bool ours, std::uint8_t option) const;
    void FeedByte(std::uint8_t byte, FeedOutput& out);
    void KeepSubByte(std::uint8_t byte);
    void EndSubnegotiation(FeedOutput& out);

    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    bool want_com_port_ = false;
    ComPortState com_port_ = ComPortState::Asked;
    std::array<Side, 256> ours_{};    // options this end performs (WILL/WONT)
    std::array<Side, 256> theirs_{};  // options the far end performs (DO/DONT)
    std::vector<std::uint8_t> sub_;
    bool sub_overflow_ = false;
};

}  // namespace uartgate::telnet
