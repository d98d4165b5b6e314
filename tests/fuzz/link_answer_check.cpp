// A link's answer slots under any sequence of blocks from the hub, fetches
// and discards: they keep the data of the well-formed blocks at the answer
// address (a length beyond the 1024 data bytes cut to them), the newest
// kKeptAnswers in order, hand each out once, oldest first, and what was
// handed out stays as it was until the next fetch.
//
// Input: a sequence of steps. Step byte % 3: 0 a block (then a flags byte,
// a length byte pair and up to 32 data bytes, counted by the next byte),
// 1 a fetch, 2 a discard.

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "fuzz_checks.h"
#include "pending_answer.h"

namespace fuzzcheck {

namespace {

constexpr std::int32_t kAnswerAddress = 101;

using Bytes = std::vector<std::uint8_t>;

class Reader {
public:
    explicit Reader(Input input) : input_(input) {}
    bool empty() const { return at_ >= input_.size(); }
    std::uint8_t Byte() { return empty() ? 0 : input_[at_++]; }
    Bytes Take(std::size_t count)
    {
        Bytes out;
        while (out.size() < count && !empty())
            out.push_back(Byte());
        return out;
    }

private:
    Input input_;
    std::size_t at_ = 0;
};

struct Offered {
    std::uint16_t type_word;
    Bytes image;
    std::optional<Bytes> kept;  // what the slot must keep, if anything
};

// A block from the step's bytes, and what the rules make of it. Flags: bit 0
// a wrong type word, bit 1 one byte short, bit 2 one byte over, bit 3
// another address; the length field is the byte pair, times 64 when bit 4.
Offered MakeBlock(Reader& in)
{
    const std::uint8_t flags = in.Byte();
    std::uint32_t length = in.Byte() | in.Byte() << 8;
    if (flags & 0x10)
        length *= 64;
    const Bytes data = in.Take(in.Byte() % 33);
    FrameBlock block;
    block.address = (flags & 0x08) ? kAnswerAddress + 1 : kAnswerAddress;
    block.length = length;
    std::copy(data.begin(), data.end(), block.data.begin());
    const auto image = block.ToBytes();
    Offered offered{static_cast<std::uint16_t>((flags & 0x01) ? 0x2011 : kFrameTypeWord),
                    Bytes(image.begin(), image.end()), std::nullopt};
    if (flags & 0x02)
        offered.image.pop_back();
    else if (flags & 0x04)
        offered.image.push_back(0);
    if ((flags & 0x0F) == 0) {
        const std::size_t kept = std::min<std::uint32_t>(length, kFrameDataSize);
        offered.kept = Bytes(block.data.begin(), block.data.begin() + kept);
    }
    return offered;
}

}  // namespace

std::string CheckLinkAnswer(Input input)
{
    linkcore::CPendingAnswer slot;
    Reader in(input);
    std::deque<Bytes> pending;  // what the slots hold by the rules, oldest first
    const std::uint8_t* handed_out = nullptr;
    Bytes handed_out_copy;
    while (!in.empty()) {
        switch (in.Byte() % 3) {
        case 0: {
            const Offered offered = MakeBlock(in);
            if (slot.Offer(offered.type_word, offered.image, kAnswerAddress) != offered.kept.has_value())
                return offered.kept ? "a well-formed answer was not kept" : "a malformed block was kept";
            if (offered.kept) {
                pending.push_back(*offered.kept);
                if (pending.size() > linkcore::CPendingAnswer::kKeptAnswers)
                    pending.pop_front();
            }
            break;
        }
        case 1: {
            std::uint16_t length = 0xFFFF;
            const std::uint8_t* answer = slot.Fetch(length);
            if ((answer != nullptr) != !pending.empty())
                return answer ? "an answer was handed out twice or after a discard" : "a pending answer was not handed out";
            if (!answer)
                break;
            const Bytes& oldest = pending.front();
            if (length != oldest.size() || !std::equal(oldest.begin(), oldest.end(), answer))
                return "the answer handed out is not the oldest block kept";
            handed_out = answer;
            handed_out_copy = oldest;
            pending.pop_front();
            break;
        }
        default:
            slot.Discard();
            pending.clear();
            break;
        }
        if (handed_out && !std::equal(handed_out_copy.begin(), handed_out_copy.end(), handed_out))
            return "an answer handed out changed before the next fetch";
    }
    return {};
}

}  // namespace fuzzcheck
