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
    const auto kept = static_cast<std::uint16_t>(std::min<std::uint32_t>(block->length, kFrameDataSize));
    std::lock_guard lock(mutex_);
    std::memcpy(pending_.data(), block->data.data(), kept);
    pending_length_ = kept;
    pending_valid_ = true;
    return true;
}

const std::uint8_t* CPendingAnswer::Fetch(std::uint16_t& length)
{
    std::lock_guard lock(mutex_);
    if (!pending_valid_)
        return nullptr;
    std::memcpy(fetched_.data(), pending_.data(), pending_length_);
    length = pending_length_;
    pending_valid_ = false;
    return fetched_.data();
}

void CPendingAnswer::Discard()
{
    std::lock_guard lock(mutex_);
    pending_valid_ = false;
}

}  // namespace linkcore
