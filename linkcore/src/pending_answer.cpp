/*
 * Keeps the answers in a ring: the write position follows from first_ and count_, so dropping or
 * fetching only moves these two and leaves old bytes in the slots.
 */
#include "pending_answer.h"

#include <algorithm>
#include <cstring>

#include "dbus/bus_frame.h"

namespace linkcore {

bool CPendingAnswer::Offer(std::uint16_t type_word, std::span<const std::uint8_t> bytes,
                           std::int32_t answer_address)
{
    const auto block = vlkbus::FrameFromBus(type_word, bytes);
    if (!block || block->address != answer_address)
        return false;
    // Bounds the copy below to the slot: a length of 3000 is kept as 1024.
    const auto kept = static_cast<std::uint16_t>(std::min<std::uint32_t>(block->length, framequeue::kFrameDataSize));
    std::lock_guard lock(mutex_);
    if (count_ == kKeptAnswers) {  // full: the oldest goes
        first_ = (first_ + 1) % kKeptAnswers;
        --count_;
    }
    // When full with first_ 3, the drop gives first_ 4 and count_ 7, so slot 11 % 8 = 3, the one
    // just freed, is overwritten.
    Answer& slot = slots_[(first_ + count_) % kKeptAnswers];
    std::memcpy(slot.data.data(), block->data.data(), kept);
    slot.length = kept;
    ++count_;
    return true;
}

const std::uint8_t* CPendingAnswer::Fetch(std::uint16_t& length)
{
    std::lock_guard lock(mutex_);
    // length stays untouched here.
    if (count_ == 0)
        return nullptr;
    const Answer& oldest = slots_[first_];
    // Bytes past length may remain from an earlier answer.
    std::memcpy(fetched_.data(), oldest.data.data(), oldest.length);
    length = oldest.length;
    first_ = (first_ + 1) % kKeptAnswers;
    --count_;
    return fetched_.data();
}

void CPendingAnswer::Discard()
{
    std::lock_guard lock(mutex_);
    // first_ can stay, since Offer counts from it.
    count_ = 0;
}

bool CPendingAnswer::HasPending() const
{
    std::lock_guard lock(mutex_);
    return count_ > 0;
}

}  // namespace linkcore
