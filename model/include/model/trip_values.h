#pragma once
// The record of the relay's last trip and the program-wide range type that
// scales its currents (the relay reports no range of its own).

#include <array>
#include <cstdint>

namespace vlk {

// Four u16 raw currents (L1, L2, L3, earth, little-endian), the trip-cause
// flags, one byte the program does not use.
using TripValueRecord = std::array<std::uint8_t, 10>;

inline constexpr std::size_t kTripFlagsByte = 8;

// Raw current i (0 L1, 1 L2, 2 L3, 3 earth).
std::uint16_t RawTripCurrent(const TripValueRecord& record, int i);

// The range type for trip currents: 7 at program start; the device's own
// parameter document sets it when the user picks a range.
std::int32_t TripRangeType();
void SetTripRangeType(std::int32_t range_type);

}  // namespace vlk
