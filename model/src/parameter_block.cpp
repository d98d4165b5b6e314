/*
 * Sorts hardware type numbers into families, and fills and checks the byte block of a parameter
 * set. The family tests decide how many bytes the checksum covers and which earth-current default
 * is stored. Code that later changes the type or a covered byte has to store the checksum anew.
 */
#include "model/parameter_block.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace vlk {

bool IsKnownHardwareType(std::int32_t hardware_type)
{
    return std::find(std::begin(hardware::kKnown), std::end(hardware::kKnown), hardware_type) !=
           std::end(hardware::kKnown);
}

bool IsSecondFamily(std::int32_t hardware_type)
{
    return hardware_type == hardware::kQol || hardware_type == hardware::kQolBaseCurrent;
}

bool HasEarthCurrent(std::int32_t hardware_type)
{
    return hardware_type == hardware::kZek11Earth || hardware_type == hardware::kZek123Earth ||
           IsSecondFamily(hardware_type);
}

std::uint32_t FamilyNameId(std::int32_t hardware_type)
{
    constexpr std::uint32_t kQolText = 130;
    constexpr std::uint32_t kZekText = 1477;
    // The order of the codes decides here, so an unknown type above kZek123Earth gets kQolText as
    // well.
    return hardware_type > hardware::kZek123Earth ? kQolText : kZekText;
}

std::uint8_t ParameterChecksum(const dt_parameter& p)
{
    const std::size_t covered = IsSecondFamily(p.hardware_type) ? 15 : 10;
    const unsigned sum = std::accumulate(p.block.begin(), p.block.begin() + covered, 0u);
    // The cast keeps the sum modulo 256: a sum of 300 is stored as 44.
    return static_cast<std::uint8_t>(sum);
}

bool IsChecksumValid(const dt_parameter& p)
{
    return p.block[param_byte::kChecksum] == ParameterChecksum(p);
}

void SetDefaultParameters(dt_parameter& p, std::int32_t hardware_type)
{
    using namespace param_byte;
    p.range_type = range::kRelative;
    p.hardware_type = hardware_type;
    for (std::size_t i : {kRatedCurrent, kCharacteristic, kFactorI1, kTimeI1, kTimeI2, kEarthCharacteristic})
        p.block[i] = 0;
    p.block[kFactorI2] = 1;
    if (HasEarthCurrent(hardware_type))
        p.block[kFactorIe1] = 3;
    else if (hardware_type == hardware::kZek11 || hardware_type == hardware::kZek123)
        p.block[kFactorIe1] = kOffCode;
    for (std::size_t i : {kTimeIe1, std::size_t{8}, std::size_t{9}})
        p.block[i] = 0;
    // Comes last because it sums the bytes set above.
    p.block[kChecksum] = ParameterChecksum(p);
}

}  // namespace vlk
