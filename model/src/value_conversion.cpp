#include "model/value_conversion.h"

#include <cmath>

#include "model/parameter_block.h"

namespace vlk {
namespace {

// trunc toward zero, then the low 8 bits. Values that no int can hold (only
// out-of-limit input) give 0 instead of undefined behaviour.
std::uint8_t LowByte(double x)
{
    const double t = std::trunc(x);
    if (!(std::fabs(t) < 2147483648.0))
        return 0;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(t));
}

bool IsW(std::int32_t range_type)
{
    return range_type >= range::kW1 && range_type <= range::kW6;
}

// The relative step 0.0125 is no binary fraction: a value on a grid point can
// come out a hair below it after the division. A millionth of a step lifts it
// back without moving a value that lies truly between two grid points.
constexpr double kRelativeGridTolerance = 1e-6;

}  // namespace

double RangeMultiplier(std::int32_t range_type)
{
    static constexpr double kK[] = {0.5, 1, 2, 4, 8, 16};
    return IsW(range_type) ? kK[range_type - range::kW1] : 1.0;
}

double RatedCurrent(std::uint8_t code, std::int32_t range_type)
{
    if (range_type == range::kRelative)
        return 1 + 0.0125 * code;
    return (16 + 0.2 * code) * RangeMultiplier(range_type);
}

std::uint8_t RatedCurrentCode(double value, std::int32_t range_type)
{
    if (range_type == range::kRelative)
        return LowByte((value - 1) / 0.0125 + kRelativeGridTolerance);
    return LowByte((value / RangeMultiplier(range_type) - 15.9) / 0.2);
}

double FactorA(std::uint8_t code) { return 0.9 + 0.05 * code; }
std::uint8_t FactorACode(double value) { return LowByte((value - 0.899) / 0.05); }
double FactorB(std::uint8_t code) { return 0.9 + 0.1 * code; }
std::uint8_t FactorBCode(double value) { return LowByte((value - 0.89999) / 0.1); }
double FactorC(std::uint8_t code) { return 0.05 + 0.05 * code; }
std::uint8_t FactorCCode(double value) { return LowByte((value - 0.049999) / 0.05); }

// T1 is piecewise: each segment starts where the previous one ended.
namespace {
struct TimeSegment {
    int last_code;  // the segment holds codes up to this one
    int base_code;  // code at the segment's start value
    double start;   // seconds at base_code; the segment's values lie above it
    double end;     // seconds at last_code
    double step;    // seconds per code
    double offset;  // subtracted before dividing (value to code)
};
constexpr TimeSegment kT1[] = {
    {96, 0, 0.04, 1, 0.01, 0.0399},
    {136, 96, 1, 5, 0.1, 0.999},
    {166, 136, 5, 20, 0.5, 4.999},
    {206, 166, 20, 100, 2, 19.999},
    {246, 206, 100, 300, 5, 99.999},
};
}  // namespace

double TimeT1(std::uint8_t code)
{
    for (const TimeSegment& s : kT1)
        if (code <= s.last_code)
            return s.start + s.step * (code - s.base_code);
    return 300;
}

std::uint8_t TimeT1Code(double seconds)
{
    // The first segment includes its start value (0.04 s), the others not.
    if (seconds >= kT1[0].start && seconds <= kT1[0].end)
        return LowByte((seconds - kT1[0].offset) / kT1[0].step);
    for (const TimeSegment& s : kT1)
        if (seconds > s.start && seconds <= s.end)
            return LowByte((seconds - s.offset) / s.step + s.base_code);
    return 246;
}

double TimeT2(std::uint8_t code)
{
    if (code <= 96)
        return 0.04 + 0.01 * code;
    if (code <= 196)
        return 1 + 0.02 * (code - 96);
    return 3.0;
}

std::uint8_t TimeT2Code(double seconds)
{
    if (seconds >= 0.04 && seconds <= 1)
        return LowByte((seconds - 0.0399) / 0.01);
    if (seconds > 1 && seconds <= 3)
        return LowByte((seconds - 0.9999) / 0.02 + 96);
    return 196;
}

double TimeT3(std::uint8_t code) { return 0.1 + 0.1 * code; }
std::uint8_t TimeT3Code(double seconds) { return LowByte((seconds - 0.09999) / 0.1); }

double FactorF(std::uint8_t code)
{
    return code <= 200 ? RoundTo(10 - 0.05 * code, 3) : 0.0;
}

std::uint8_t FactorFCode(double value) { return LowByte((10.001 - value) / 0.05); }

double RoundTo(double x, int decimals)
{
    double p = x * std::pow(10.0, decimals + 1);
    p += x >= 0 ? 5 : -5;
    return std::trunc(p / 10) / std::pow(10.0, decimals);
}

double TripCurrent(std::uint16_t raw, std::int32_t range_type)
{
    constexpr double kAmperesPerDigit = 0.0325839;
    if (IsW(range_type))
        return raw * RangeMultiplier(range_type) * kAmperesPerDigit;
    return raw * kAmperesPerDigit / 16;
}

}  // namespace vlk
