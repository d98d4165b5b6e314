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
#include <array>
#include <cstring>
#include <vector>

#include "fuzz_checks.h"
#include "pending_answer.h"

namespace fuzzcheck {

namespace {

constexpr std::int32_t kAnswerAddress = 101;
constexpr std::size_t kMostData = 32;

class Reader {
public:
    explicit Reader(Input input) : input_(input) {}
    bool empty() const { return at_ >= input_.size(); }
    std::uint8_t Byte() { return empty() ? 0 : input_[at_++]; }

private:
    Input input_;
    std::size_t at_ = 0;
};

// What a kept answer holds: its length, the data bytes that the step gave,
// and zeros after them.
struct Kept {
    std::uint16_t length = 0;
    std::array<std::uint8_t, kMostData> start{};

    bool Matches(const std::uint8_t* answer) const
    {
        static constexpr std::array<std::uint8_t, framequeue::kFrameDataSize> kZeros{};
        const std::size_t given = std::min<std::size_t>(length, kMostData);
        return std::memcmp(answer, start.data(), given) == 0 &&
               std::memcmp(answer + given, kZeros.data(), length - given) == 0;
    }
};

// One block in its bus form, built in place: the 1032-byte image of a
// block whose data is zero but for the step's bytes (one byte more for
// "one byte over").
class Offer {
public:
    // Reads the step. Flags: bit 0 a wrong type word, bit 1 one byte short,
    // bit 2 one byte over, bit 3 another address; the length field is the
    // byte pair, times 64 when bit 4. kept: what the slots must keep, if anything.
    bool Read(Reader& in, Kept& kept)
    {
        const std::uint8_t flags = in.Byte();
        std::uint32_t length = in.Byte() | in.Byte() << 8;
        if (flags & 0x10)
            length *= 64;
        const std::size_t count = in.Byte() % (kMostData + 1);
        image_.fill(0);
        const std::int32_t address = (flags & 0x08) ? kAnswerAddress + 1 : kAnswerAddress;
        std::memcpy(image_.data(), &address, 4);
        std::memcpy(image_.data() + 4, &length, 4);
        kept = {};
        for (std::size_t i = 0; i < count && !in.empty(); ++i)
            image_[8 + i] = kept.start[i] = in.Byte();
        type_word_ = (flags & 0x01) ? 0x2011 : framequeue::kFrameTypeWord;
        size_ = framequeue::kFrameBlockSize - ((flags & 0x02) ? 1 : 0) + ((flags & 0x06) == 0x04 ? 1 : 0);
        kept.length = static_cast<std::uint16_t>(std::min<std::uint32_t>(length, framequeue::kFrameDataSize));
        return (flags & 0x0F) == 0;
    }
    std::uint16_t type_word() const { return type_word_; }
    Input bytes() const { return Input(image_.data(), size_); }

private:
    std::array<std::uint8_t, framequeue::kFrameBlockSize + 1> image_{};
    std::uint16_t type_word_ = framequeue::kFrameTypeWord;
    std::size_t size_ = framequeue::kFrameBlockSize;
};

}  // namespace

std::string CheckLinkAnswer(Input input)
{
    linkcore::CPendingAnswer slot;
    Reader in(input);
    Offer offer;
    std::vector<Kept> pending;  // what the slots hold by the rules, oldest first
    pending.reserve(linkcore::CPendingAnswer::kKeptAnswers + 1);
    const std::uint8_t* handed_out = nullptr;
    Kept handed_out_copy;
    while (!in.empty()) {
        switch (in.Byte() % 3) {
        case 0: {
            Kept kept;
            const bool well_formed = offer.Read(in, kept);
            if (slot.Offer(offer.type_word(), offer.bytes(), kAnswerAddress) != well_formed)
                return well_formed ? "a well-formed answer was not kept" : "a malformed block was kept";
            if (well_formed) {
                pending.push_back(kept);
                if (pending.size() > linkcore::CPendingAnswer::kKeptAnswers)
                    pending.erase(pending.begin());
            }
            break;
        }
        case 1: {
            std::uint16_t length = 0xFFFF;
            const std::uint8_t* answer = slot.Fetch(length);
            if ((answer != nullptr) != !pending.empty())
                return answer ? "an answer was handed out twice or after a discard"
                              : "a pending answer was not handed out";
            if (!answer)
                break;
            const Kept& oldest = pending.front();
            if (length != oldest.length || !oldest.Matches(answer))
                return "the answer handed out is not the oldest block kept";
            handed_out = answer;
            handed_out_copy = oldest;
            pending.erase(pending.begin());
            break;
        }
        default:
            slot.Discard();
            pending.clear();
            break;
        }
        if (handed_out && !handed_out_copy.Matches(handed_out))
            return "an answer handed out changed before the next fetch";
    }
    return {};
}

}  // namespace fuzzcheck
