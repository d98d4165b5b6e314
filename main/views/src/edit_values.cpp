#include "views/edit_values.h"

#include <charconv>
#include <cmath>

namespace zek {
namespace {

// Significant digits of a written number: what a double holds exactly, so
// that a value written and read again gives the same setting code.
constexpr int kDigits = 15;

// The unit of each radio relative to amperes at k = 1 (W2): a W range's
// multiplier k, and 1/16 for the relative setting (multiples of 16 A).
constexpr double kUnit[kRangeCount] = {0.5, 1, 2, 4, 8, 16, 0.0625};
constexpr double kBaseCurrent = 16;  // the lower limit of W2, in amperes
constexpr CLimits kRelativeLimits{1, 3.5};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

std::optional<double> ParseEditNumber(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::string number(text);
    for (char& c : number)
        if (c == ',')
            c = '.';
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    if (number.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FormatEditNumber(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, kDigits);
    return std::string(text, result.ptr);
}

int RangeIndex(std::int32_t range_type)
{
    return range_type >= 1 && range_type <= kRangeCount ? range_type - 1 : 0;
}

std::int32_t RangeTypeOf(int index)
{
    return index + 1;
}

CLimits RangeLimits(int index, double upper_factor)
{
    if (index == kRelativeIndex)
        return kRelativeLimits;
    const double lower = kBaseCurrent * kUnit[index];
    return {lower, lower * upper_factor};
}

double ConvertRangeValue(double value, int from_index, int to_index)
{
    return value / kUnit[from_index] * kUnit[to_index];
}

}  // namespace zek
