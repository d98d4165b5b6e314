/*
 * Decodes trip currents and holds the program-wide range type, atomic so that threads can read and
 * set it without a lock.
 */
#include "model/trip_values.h"

#include <atomic>

#include "model/parameter_block.h"

namespace vlk {
namespace {
std::atomic<std::int32_t> trip_range_type{range::kRelative};
}

std::uint16_t RawTripCurrent(const TripValueRecord& record, int i)
{
    const auto at = static_cast<std::size_t>(2 * i);
    // Low byte first: 0x34, 0x12 gives 0x1234. at() throws beyond the ten bytes.
    return static_cast<std::uint16_t>(record.at(at) | record.at(at + 1) << 8);
}

std::int32_t TripRangeType()
{
    return trip_range_type.load(std::memory_order_relaxed);
}

void SetTripRangeType(std::int32_t range_type)
{
    trip_range_type.store(range_type, std::memory_order_relaxed);
}

}  // namespace vlk
