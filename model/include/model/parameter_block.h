#pragma once
// The relay's parameter block: sixteen setting bytes with an additive
// checksum in the last, extended by two words that only the PC keeps.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vlk {

// Offsets of the settings inside the device block. Bytes 8, 9, 11 and 12 are
// carried unchanged and never interpreted.
namespace param_byte {
inline constexpr std::size_t kRatedCurrent = 0;
inline constexpr std::size_t kCharacteristic = 1;  // phase characteristic
inline constexpr std::size_t kFactorI1 = 2;        // I>
inline constexpr std::size_t kTimeI1 = 3;          // tI> or its multiplier "a"
inline constexpr std::size_t kFactorI2 = 4;        // I>>, or Ib on hardware type 10
inline constexpr std::size_t kTimeI2 = 5;          // tI>>
inline constexpr std::size_t kFactorIe1 = 6;       // Ie>
inline constexpr std::size_t kTimeIe1 = 7;         // tIe> or its multiplier "a"
inline constexpr std::size_t kEarthCharacteristic = 10;
inline constexpr std::size_t kFactorIe2 = 13;      // Ie>>
inline constexpr std::size_t kTimeIe2 = 14;        // tIe>>
inline constexpr std::size_t kChecksum = 15;
}  // namespace param_byte

// A factor byte holding this code switches its stage off ("EXIT").
inline constexpr std::uint8_t kOffCode = 255;

// Relay variants (offset 20).
namespace hardware {
inline constexpr std::int32_t kNone = 0;          // no device information came
inline constexpr std::int32_t kZek11 = 1;         // first family, no earth current
inline constexpr std::int32_t kZek123 = 2;
inline constexpr std::int32_t kZek11Earth = 3;    // first family with earth current
inline constexpr std::int32_t kZek123Earth = 4;
inline constexpr std::int32_t kQol = 6;           // second family
inline constexpr std::int32_t kQolBaseCurrent = 10;  // second family with "Ib"
// The variants above that a set can be of, in their order.
inline constexpr std::int32_t kKnown[] = {kZek11, kZek123, kZek11Earth, kZek123Earth, kQol, kQolBaseCurrent};
}  // namespace hardware

// Range types (offset 16): 1..6 the rated-current ranges W1..W6.
namespace range {
inline constexpr std::int32_t kW1 = 1;
inline constexpr std::int32_t kW6 = 6;
inline constexpr std::int32_t kRelative = 7;
}  // namespace range

struct dt_parameter {
    std::array<std::uint8_t, 16> block{};  // what the relay stores; checksum in block[15]
    std::int32_t range_type = 0;
    std::int32_t hardware_type = 0;

    friend bool operator==(const dt_parameter&, const dt_parameter&) = default;
};
static_assert(sizeof(dt_parameter) == 24);
static_assert(offsetof(dt_parameter, block) == 0);
static_assert(offsetof(dt_parameter, range_type) == 16);
static_assert(offsetof(dt_parameter, hardware_type) == 20);
static_assert(std::is_standard_layout_v<dt_parameter> && std::is_trivially_copyable_v<dt_parameter>);

// One of hardware::kKnown.
bool IsKnownHardwareType(std::int32_t hardware_type);

// The second family (6 and 10) checksums bytes 0..14, all others bytes 0..9.
bool IsSecondFamily(std::int32_t hardware_type);
bool HasEarthCurrent(std::int32_t hardware_type);  // 3, 4, 6, 10

// The family name's string number: "QOL" (130) above 4, else "ZEK" (1477).
std::uint32_t FamilyNameId(std::int32_t hardware_type);

std::uint8_t ParameterChecksum(const dt_parameter& p);
bool IsChecksumValid(const dt_parameter& p);

// The default block of a hardware type, range type 7 and a fresh checksum.
// Bytes 11..14 stay, and so does byte 6 for a type without a default for it.
void SetDefaultParameters(dt_parameter& p, std::int32_t hardware_type);

}  // namespace vlk
