// Reading and writing the numbers of the edit dialogs, and the
// rated-current dialog's ranges.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/value_conversion.h"
#include "views/edit_values.h"

namespace zek {
namespace {

// Takes numbers along the whole path of an edit dialog: a code to its value, the value to text,
// the text back to a value and that to a code. Parsing and formatting are tested alone first, then
// together with the scale functions over all 256 codes of a byte. The last test fixes the limits
// of the rated-current ranges and how a value is carried from one range to another.
TEST(EditNumber, ReadsEitherDecimalPointAndRefusesWhatIsNoNumber)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // One separator at most: 1.000,5 is refused, not taken for a grouped 1000.5. Spaces may
    // surround a number but not split it. inf, nan and 0x10 are listed because strtod would accept
    // them.
    const Case cases[] = {
        {"1.5", 1.5},   {"1,5", 1.5},    {" 2 ", 2.0},      {"+3", 3.0},    {".5", 0.5},
        {"-0.1", -0.1}, {"300", 300.0},  {"1e2", 100.0},    {"", {}},       {"   ", {}},
        {"abc", {}},    {"1.5a", {}},    {"1.5.3", {}},     {"1,5,3", {}},  {"1.000,5", {}},
        {"1 5", {}},    {"inf", {}},     {"nan", {}},       {"0x10", {}},   {"++1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseEditNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(EditNumber, WritesAPointAndNoNoiseOfTheArithmetic)
{
    struct Case {
        double value;
        const char* text;
    };
    // The last two values are computed as a scale does it, so binary rounding may leave them
    // slightly off 1.5 and 16.6; the text must not show that.
    const Case cases[] = {
        {64, "64"}, {3.5, "3.5"}, {0.04, "0.04"}, {112, "112"}, {0.9 + 0.05 * 12, "1.5"}, {16 + 0.2 * 3, "16.6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatEditNumber(c.value), c.text) << c.value;
}

// A dialog shows a setting's value and reads its text back on OK: every
// code within a row's limits must come back as the same setting (codes past
// a scale's last step show its last value and come back as its code).
TEST(EditNumber, EveryCodeWithinTheLimitsSurvivesItsText)
{
    struct Scale {
        const char* name;
        double (*value)(std::uint8_t);
        std::uint8_t (*code)(double);
        double lower, upper;
    };
    const Scale scales[] = {
        {"A", vlk::FactorA, vlk::FactorACode, 0.90, 2.50},  {"B", vlk::FactorB, vlk::FactorBCode, 0.90, 20.0},
        {"C", vlk::FactorC, vlk::FactorCCode, 0.20, 2.50},  {"T1", vlk::TimeT1, vlk::TimeT1Code, 0.04, 300},
        {"T2", vlk::TimeT2, vlk::TimeT2Code, 0.04, 3.0},    {"T3", vlk::TimeT3, vlk::TimeT3Code, 0.10, 20.0},
        {"F", vlk::FactorF, vlk::FactorFCode, 0.05, 10},
    };
    for (const Scale& s : scales)
        for (int code = 0; code <= 255; ++code) {
            const double value = s.value(static_cast<std::uint8_t>(code));
            // The tolerance keeps a code whose computed value misses a limit by a rounding error
            // from being skipped.
            if (value < s.lower - 1e-9 || value > s.upper + 1e-9)
                continue;
            const std::string text = FormatEditNumber(value);
            const std::optional<double> read = ParseEditNumber(text);
            ASSERT_TRUE(read) << s.name << ' ' << text;
            EXPECT_EQ(s.value(s.code(*read)), value) << s.name << ' ' << code << ' ' << text;
        }
    for (std::int32_t range = 1; range <= 7; ++range)
        for (double factor : {kUpperFactor, kUpperFactorSecondFamily}) {
            const CLimits limits = RangeLimits(RangeIndex(range), factor);
            for (int code = 0; code <= 255; ++code) {
                const double value = vlk::RatedCurrent(static_cast<std::uint8_t>(code), range);
                if (!limits.Contains(value))
                    continue;
                const std::string text = FormatEditNumber(value);
                // Compares codes, not values as above, so no two codes within the limits may share
                // a value or a text.
                EXPECT_EQ(vlk::RatedCurrentCode(*ParseEditNumber(text), range), code) << range << ' ' << text;
            }
        }
}

TEST(RatedCurrentRange, LimitsAndUnitsOfEachRadio)
{
    struct Case {
        int index;
        double factor;
        CLimits limits;
    };
    // Each lower limit is 8 A doubled index times: index 5 gives 8 * 32 = 256. The upper limit is
    // 3.5 times that (896), or 1.875 times for the second family (480). The relative range ends at
    // 3.5 under both factors.
    const Case cases[] = {
        {0, kUpperFactor, {8, 28}},       {2, kUpperFactor, {32, 112}},
        {5, kUpperFactor, {256, 896}},    {0, kUpperFactorSecondFamily, {8, 15}},
        {5, kUpperFactorSecondFamily, {256, 480}}, {kRelativeIndex, kUpperFactor, {1, 3.5}},
        {kRelativeIndex, kUpperFactorSecondFamily, {1, 3.5}},
    };
    for (const Case& c : cases) {
        const CLimits limits = RangeLimits(c.index, c.factor);
        EXPECT_EQ(limits.lower, c.limits.lower) << c.index << ' ' << c.factor;
        EXPECT_EQ(limits.upper, c.limits.upper) << c.index << ' ' << c.factor;
    }
    // A radio keeps the step of the setting: with the factor 3.5 the limits
    // of one radio become those of any other.
    for (int from = 0; from < kRangeCount; ++from)
        for (int to = 0; to < kRangeCount; ++to) {
            // The second family's factor would not fit here: its 15 A in W1 is 1.875 times the
            // lower limit, while the relative range still ends at 3.5.
            const CLimits old_limits = RangeLimits(from, kUpperFactor);
            const CLimits new_limits = RangeLimits(to, kUpperFactor);
            EXPECT_EQ(ConvertRangeValue(old_limits.lower, from, to), new_limits.lower) << from << " -> " << to;
            EXPECT_EQ(ConvertRangeValue(old_limits.upper, from, to), new_limits.upper) << from << " -> " << to;
        }
    // The multiple of the lower limit is kept: 32 A is twice the 16 A of index 1, so it becomes 2
    // * 32 = 64 A at index 2 and plain 2 in the relative range.
    EXPECT_EQ(ConvertRangeValue(32, 1, 2), 64);
    EXPECT_EQ(ConvertRangeValue(64, 2, kRelativeIndex), 2);
    // Range types count from 1 and indexes from 0. Types outside 1..7, such as the 0 of a fresh
    // dt_parameter, fall back to index 0.
    EXPECT_EQ(RangeIndex(7), kRelativeIndex);
    EXPECT_EQ(RangeIndex(0), 0);
    EXPECT_EQ(RangeIndex(8), 0);
}

}  // namespace
}  // namespace zek
