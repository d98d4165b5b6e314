#pragma once
// The numbers of the edit dialogs, without Qt: how a typed number is read
// ('.' or ',' as the decimal point) and how a number is written (always
// '.', up to 15 significant digits, no trailing zeros), whatever the process
// locale; and the rated-current dialog's ranges: the limits of each and the
// conversion of a value from one range's unit into another's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zek {

// The typed number, or nothing when the text is not one finite number
// (blanks around it are allowed).
std::optional<double> ParseEditNumber(std::string_view text);
std::string FormatEditNumber(double value);

// The rated-current dialog's radios: indexes 0..5 are the ranges W1..W6,
// 6 the relative setting.
inline constexpr int kRangeCount = 7;
inline constexpr int kRelativeIndex = 6;

// The upper limit of a W range is its lower limit times this factor.
inline constexpr double kUpperFactor = 3.5;
inline constexpr double kUpperFactorSecondFamily = 1.875;

struct CLimits {
    double lower = 0;
    double upper = 0;

    bool Contains(double value) const { return value >= lower && value <= upper; }
};

// The radio of a range type (1..7); any other type shows W1.
int RangeIndex(std::int32_t range_type);
std::int32_t RangeTypeOf(int index);

// W ranges: 8, 16, ... 256 A up to that times the factor; relative: 1 .. 3.5.
CLimits RangeLimits(int index, double upper_factor);

// A value in one range's unit (amperes of a W range, multiples of 16 A for
// the relative setting) in another's.
double ConvertRangeValue(double value, int from_index, int to_index);

}  // namespace zek
