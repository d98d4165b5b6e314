/*
 * Runs a Telnet codec over the same bytes in one piece and cut in two, and compares what comes
 * out. The output of the uncut run then has to pass limits on its size and form, and its line
 * bytes an escape and decode round trip. The first property that fails ends the check with its
 * text.
 */
#include "telnet_check.h"

#include <vector>

#include "uartgate/telnet_codec.h"

namespace uartgate::test {

namespace {

using namespace uartgate::telnet;

FeedOutput FeedInPieces(std::span<const std::uint8_t> bytes, std::size_t split)
{
    CTelnetCodec codec;
    // The opening that Start returns is dropped, so out.answer holds only answers to the input.
    codec.Start(true);
    FeedOutput out;
    codec.Feed(bytes.first(split), out);
    codec.Feed(bytes.subspan(split), out);
    return out;
}

bool SameReplies(const std::vector<ComPortReply>& a, const std::vector<ComPortReply>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].command != b[i].command || a[i].value != b[i].value)
            return false;
    }
    return true;
}

std::string CheckAnswers(const std::vector<std::uint8_t>& answer, std::size_t input)
{
    if (answer.size() > 3 * input)
        return "more than three bytes of answer per input byte";
    if (answer.size() % 3 != 0)
        return "an answer that is no whole negotiation";
    for (std::size_t i = 0; i < answer.size(); i += 3) {
        const std::uint8_t verb = answer[i + 1];
        if (answer[i] != kIac || (verb != kWill && verb != kWont && verb != kDo && verb != kDont))
            return "an answer that is no negotiation";
    }
    return {};
}

}  // namespace

std::string CheckTelnetInput(std::span<const std::uint8_t> bytes)
{
    const FeedOutput whole = FeedInPieces(bytes, bytes.size());
    // Lands on 0 to bytes.size(), both ends included: five bytes starting with 255 split at 255 %
    // 6 = 3.
    const std::size_t split = bytes.empty() ? 0 : bytes[0] % (bytes.size() + 1);
    const FeedOutput pieces = FeedInPieces(bytes, split);
    if (whole.data != pieces.data || whole.answer != pieces.answer || !SameReplies(whole.replies, pieces.replies))
        return "the output depends on how the input was split";
    if (whole.data.size() > bytes.size())
        return "more line bytes than input bytes";
    if (const std::string fault = CheckAnswers(whole.answer, bytes.size()); !fault.empty())
        return fault;
    for (const ComPortReply& reply : whole.replies) {
        // The two are the option and command bytes ahead of the value.
        if (reply.value.size() + 2 > kMaxSubnegotiation)
            return "a reply longer than a kept subnegotiation";
    }
    std::vector<std::uint8_t> escaped;
    CTelnetCodec::Escape(whole.data, escaped);
    CTelnetCodec fresh;
    FeedOutput again;
    // This codec has made no opening, so an answer or reply here means that a line byte was taken
    // for a command.
    fresh.Feed(escaped, again);
    if (again.data != whole.data || !again.answer.empty() || !again.replies.empty())
        return "escaped line bytes do not come out as they were";
    return {};
}

}  // namespace uartgate::test
