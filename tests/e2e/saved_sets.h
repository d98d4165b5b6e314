#pragma once
// The two parameter sets that the saver writes in turn, one of each file
// version, so that a torn file would differ from both in length or bytes.

#include <array>

#include "model/parameter_block.h"

namespace saved_sets {

inline std::array<vlk::dt_parameter, 2> Sets()
{
    vlk::dt_parameter with_range;  // written as a 28-byte "002" file
    vlk::dt_parameter without_range;  // written as a 20-byte "001" file
    for (std::size_t i = 0; i < with_range.block.size(); ++i) {
        with_range.block[i] = static_cast<std::uint8_t>(0x10 + i);
        without_range.block[i] = static_cast<std::uint8_t>(0xF0 - i);
    }
    with_range.range_type = 7;
    with_range.hardware_type = 6;
    without_range.range_type = 0;
    without_range.hardware_type = 3;
    return {with_range, without_range};
}

}  // namespace saved_sets
