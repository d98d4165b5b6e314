/*
 * Handles one end of a Telnet connection that can carry serial port control as an option. Start
 * comes first: it records whether the com port option is wanted and returns the opening requests.
 * Feed then runs received bytes through a state machine whose state outlasts the call, so a
 * command may be split between two reads. It sorts them into line data, answers for the caller to
 * send back, and com port replies. Escape and ComPortMessage prepare bytes for the other
 * direction.
 */
#include "uartgate/telnet_codec.h"

namespace uartgate::telnet {

std::vector<std::uint8_t> CTelnetCodec::Start(bool com_port)
{
    want_com_port_ = com_port;
    std::vector<std::uint8_t> out;
    Ask(kWill, kOptionBinary, out);
    Ask(kDo, kOptionBinary, out);
    Ask(kDo, kOptionSuppressGoAhead, out);
    // Where the option is not requested no reply will settle it, so the state becomes Refused at
    // once.
    if (com_port)
        Ask(kWill, kOptionComPort, out);
    else
        com_port_ = ComPortState::Refused;
    return out;
}

void CTelnetCodec::Ask(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& out)
{
    // WILL speaks of an option on our side, DO of one on the far side. The asked mark lets
    // Negotiate take the next word on that option as the reply to this request.
    Side& side = verb == kWill ? ours_[option] : theirs_[option];
    side.asked = true;
    out.insert(out.end(), {kIac, verb, option});
}

bool CTelnetCodec::Accepts(bool ours, std::uint8_t option) const
{
    if (option == kOptionBinary || option == kOptionSuppressGoAhead)
        return true;
    // The com port option is accepted on our side alone; a far end that offers it with WILL gets
    // DONT.
    return ours && option == kOptionComPort && want_com_port_;
}

// A simplified form of the Q method: an option that is on is not answered
// again, so two ends never answer each other in a loop.
void CTelnetCodec::Negotiate(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& answer)
{
    const bool ours = verb == kDo || verb == kDont;
    const bool enable = verb == kDo || verb == kWill;
    Side& side = ours ? ours_[option] : theirs_[option];
    const std::uint8_t yes = ours ? kWill : kDo;
    const std::uint8_t no = ours ? kWont : kDont;
    const bool was_asked = side.asked;
    // A request is used up by the first reply, so a later change counts as the far end's own wish
    // and is answered.
    side.asked = false;
    if (enable) {
        if (side.on)
            return;
        if (!Accepts(ours, option)) {
            answer.insert(answer.end(), {kIac, no, option});
            return;
        }
        side.on = true;
        // After Start has sent WILL BINARY, an incoming DO BINARY switches the option on silently.
        // Without that request the same DO would be answered with WILL.
        if (!was_asked)
            answer.insert(answer.end(), {kIac, yes, option});
        if (ours && option == kOptionComPort)
            com_port_ = ComPortState::Accepted;
        return;
    }
    // Stands before the check of side.on, because a refusal of our first request arrives while the
    // option is still off and must be recorded all the same.
    if (ours && option == kOptionComPort && want_com_port_)
        com_port_ = ComPortState::Refused;
    if (!side.on)
        return;
    side.on = false;
    if (!was_asked)
        answer.insert(answer.end(), {kIac, no, option});
}

void CTelnetCodec::EndSubnegotiation(FeedOutput& out)
{
    // The content is option, command, value. A server's reply carries the command raised by the
    // offset, which is taken off again; a value at or below the offset is no reply. Short or
    // overlong content is dropped.
    if (!sub_overflow_ && sub_.size() >= 2 && sub_[0] == kOptionComPort && sub_[1] > kServerReplyOffset)
        out.replies.push_back(
            {static_cast<std::uint8_t>(sub_[1] - kServerReplyOffset), {sub_.begin() + 2, sub_.end()}});
    sub_.clear();
    sub_overflow_ = false;
}

void CTelnetCodec::Feed(std::span<const std::uint8_t> bytes, FeedOutput& out)
{
    for (const std::uint8_t byte : bytes)
        FeedByte(byte, out);
}

void CTelnetCodec::FeedByte(std::uint8_t byte, FeedOutput& out)
{
    switch (state_) {
    case State::Data:
        if (byte == kIac)
            state_ = State::Iac;
        else
            out.data.push_back(byte);
        return;
    case State::Iac:
        // Set before the branches, so a command that none of them handles is swallowed and data
        // goes on after it.
        state_ = State::Data;
        if (byte == kIac) {
            out.data.push_back(byte);
        } else if (byte == kWill || byte == kWont || byte == kDo || byte == kDont) {
            verb_ = byte;
            state_ = State::Verb;
        } else if (byte == kSb) {
            state_ = State::Sub;
        }
        // Other commands (NOP, GA, break, ...) mean nothing to the line.
        return;
    case State::Verb:
        Negotiate(verb_, byte, out.answer);
        state_ = State::Data;
        return;
    case State::Sub:
        if (byte == kIac)
            state_ = State::SubIac;
        else
            KeepSubByte(byte);
        return;
    case State::SubIac:
        if (byte == kIac) {
            // A doubled IAC inside a subnegotiation stands for one content byte of 0xFF.
            KeepSubByte(byte);
            state_ = State::Sub;
            return;
        }
        if (byte == kSe) {
            EndSubnegotiation(out);
            state_ = State::Data;
            return;
        }
        // Any other command ends a broken subnegotiation, which is dropped,
        // and counts as a command of its own.
        sub_.clear();
        sub_overflow_ = false;
        state_ = State::Iac;
        // The byte is read again as the one after an IAC, so IAC WILL in the middle of a
        // subnegotiation still starts a negotiation. The state was changed first, so this goes one
        // level deep.
        FeedByte(byte, out);
        return;
    }
}

void CTelnetCodec::KeepSubByte(std::uint8_t byte)
{
    if (sub_.size() < kMaxSubnegotiation)
        sub_.push_back(byte);
    else
        sub_overflow_ = true;
}

void CTelnetCodec::Escape(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out)
{
    out.reserve(out.size() + data.size());
    for (const std::uint8_t byte : data) {
        out.push_back(byte);
        if (byte == kIac)
            out.push_back(kIac);
    }
}

std::vector<std::uint8_t> CTelnetCodec::ComPortMessage(std::uint8_t command, std::span<const std::uint8_t> value)
{
    std::vector<std::uint8_t> out{kIac, kSb, kOptionComPort, command};
    // Only the value is escaped: 01 FF goes out as 01 FF FF. The command is written as it is and
    // must not be 0xFF.
    Escape(value, out);
    out.insert(out.end(), {kIac, kSe});
    return out;
}

}  // namespace uartgate::telnet
