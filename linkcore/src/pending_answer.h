#pragma once
// The answer slot of a link: what the receive thread makes of each frame
// block that the hub hands over, and what the client fetches. The slot keeps
// the data of the latest well-formed block at the link's answer address (a
// length beyond the block's 1024 data bytes is cut to them); fetching moves
// it into a buffer of the caller's, which stays as it is until the next
// fetch, whatever arrives meanwhile.
//
// Threads: Offer on the link's receive thread; Fetch and Discard on the
// caller's thread. One mutex guards the slot; the fetched buffer belongs to
// the caller's thread.

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "framequeue/frame_block.h"

namespace linkcore {

class CPendingAnswer {
public:
    // A block as the hub hands it over: its type word and its bytes (counted
    // only in the bus form of a frame block). True when it became the
    // pending answer (the caller then notifies).
    bool Offer(std::uint16_t type_word, std::span<const std::uint8_t> bytes, std::int32_t answer_address);
    // The pending answer and its length, or null; the slot is empty afterwards.
    const std::uint8_t* Fetch(std::uint16_t& length);
    void Discard();

private:
    std::mutex mutex_;  // guards pending_, pending_length_ and pending_valid_
    std::array<std::uint8_t, kFrameDataSize> pending_{};
    std::uint16_t pending_length_ = 0;
    bool pending_valid_ = false;
    std::array<std::uint8_t, kFrameDataSize> fetched_{};  // the caller's thread only
};

}  // namespace linkcore
