#pragma once
// Parameter sets that the tests of grading build their pairs from. Header
// only: a test that includes it links vlk_model.

#include <cstddef>
#include <cstdint>

#include "model/parameter_block.h"
#include "model/value_conversion.h"

namespace testsupport {

// A type-6 set in range `range` (W2: In 16 A) with I> definite time and the
// other stages off.
inline vlk::dt_parameter DefiniteTimeSet(double factor, double seconds, std::int32_t range = 2)
{
    vlk::dt_parameter p;
    vlk::SetDefaultParameters(p, vlk::hardware::kQol);
    p.range_type = range;
    auto& b = p.block;
    b[vlk::param_byte::kRatedCurrent] = 0;
    b[vlk::param_byte::kCharacteristic] = 0;
    b[vlk::param_byte::kFactorI1] = vlk::FactorACode(factor);
    b[vlk::param_byte::kTimeI1] = vlk::TimeT1Code(seconds);
    for (std::size_t off : {vlk::param_byte::kFactorI2, vlk::param_byte::kFactorIe1, vlk::param_byte::kFactorIe2})
        b[off] = vlk::kOffCode;
    return p;
}

}  // namespace testsupport
