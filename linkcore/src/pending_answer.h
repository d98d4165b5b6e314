#pragma once
// The answer slots of a link: what the receive thread makes of each frame
// block that the hub hands over, and what the client fetches. The slots keep
// the data of the well-formed blocks at the link's answer address (a length
// beyond the block's 1024 data bytes is cut to them) in the order they
// came, up to kKeptAnswers; when they are full, the oldest goes. Another
// client on the same line gets its answers to the same address, so its
// answers and this client's may arrive close together: keeping several lets
// the client find its own behind the others'. Fetching takes the oldest into
// a buffer of the caller's, which stays as it is until the next fetch,
// whatever arrives meanwhile.
//
// Threads: Offer on the link's receive thread, or on the caller's while it
// reads the link's pipe itself; Fetch and Discard on the caller's thread.
// One mutex guards the slots; the fetched buffer belongs to the caller's
// thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "framequeue/frame_block.h"

namespace linkcore {

class CPendingAnswer {
public:
    static constexpr std::size_t kKeptAnswers = 8;

    // A block as the hub hands it over: its type word and its bytes (counted
    // only in the bus form of a frame block). True when it was kept as a
    // pending answer (the caller then notifies).
    bool Offer(std::uint16_t type_word, std::span<const std::uint8_t> bytes, std::int32_t answer_address);
    // The oldest pending answer and its length, or null; it is no longer pending.
    const std::uint8_t* Fetch(std::uint16_t& length);
    // Drops every pending answer.
    void Discard();
    bool HasPending() const;

private:
    struct Answer {
        std::array<std::uint8_t, framequeue::kFrameDataSize> data{};
        std::uint16_t length = 0;
    };

    mutable std::mutex mutex_;  // guards slots_, first_ and count_
    std::array<Answer, kKeptAnswers> slots_{};
    std::size_t first_ = 0;  // the oldest pending answer
    std::size_t count_ = 0;
    std::array<std::uint8_t, framequeue::kFrameDataSize> fetched_{};  // the caller's thread only
};

}  // namespace linkcore
