/*
 * Checks the conversions between one-byte setting codes and the physical values they stand for, in
 * both directions. The round-trip tests run through all 256 codes, once with the computed value
 * and once with the value as AsTyped returns it from text. Tables of fixed cases then pin segment
 * ends, rounding, out-of-range input and the scaling of trip currents. Scales differ in whether
 * they round or truncate between steps, so a change to one must not be copied to the others.
 */
#include "model/value_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The edit dialogs show a value in the framework's default text form (15
// significant digits) and read the text back; an unchanged value must give
// back its code.
double AsTyped(double value)
{
    // Fifteen digits do not always restore the same double, so the value read back can lie
    // slightly below its step. A conversion that simply truncates would then return the code
    // before it.
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return std::strtod(text, nullptr);
}

// One scale as a pair of opposite conversions. The name becomes part of the test name, so it must
// be unique and made of letters, digits or underscores.
struct Scale {
    const char* name;
    double (*value)(std::uint8_t);
    std::uint8_t (*code)(double);
    int last_exact;  // codes above this one share the last value
};

double In(std::int32_t range, std::uint8_t code) { return vlk::RatedCurrent(code, range); }

class ScaleRoundTrip : public ::testing::TestWithParam<Scale> {};

TEST_P(ScaleRoundTrip, EveryCodeComesBackFromItsValue)
{
    const Scale& s = GetParam();
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int n = 0; n <= 255; ++n) {
        SCOPED_TRACE(n);
        const auto code = static_cast<std::uint8_t>(n);
        // Codes past last_exact cannot be told apart by value: T1 code 250 also gives 300 s and so
        // comes back as 246.
        const auto expected = static_cast<std::uint8_t>(std::min(n, s.last_exact));
        EXPECT_EQ(s.code(s.value(code)), expected);
        EXPECT_EQ(s.code(AsTyped(s.value(code))), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaleRoundTrip,
    ::testing::Values(Scale{"A", vlk::FactorA, vlk::FactorACode, 255},
                      Scale{"B", vlk::FactorB, vlk::FactorBCode, 255},
                      Scale{"C", vlk::FactorC, vlk::FactorCCode, 255},
                      Scale{"T1", vlk::TimeT1, vlk::TimeT1Code, 246},
                      Scale{"T2", vlk::TimeT2, vlk::TimeT2Code, 196},
                      Scale{"T3", vlk::TimeT3, vlk::TimeT3Code, 255},
                      Scale{"F", vlk::FactorF, vlk::FactorFCode, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RatedCurrent, EveryCodeOfEveryRangeComesBackFromItsValue)
{
    // Ranges 0 and 8 stand for those outside the table. Range 7 truncates instead of rounding, so
    // a quotient left just under a whole number by floating point would lose a code here.
    for (std::int32_t range : {1, 2, 3, 4, 5, 6, 7, 0, 8}) {
        for (int n = 0; n <= 255; ++n) {
            SCOPED_TRACE(testing::Message() << "range " << range << " code " << n);
            const double v = In(range, static_cast<std::uint8_t>(n));
            EXPECT_EQ(vlk::RatedCurrentCode(v, range), n);
            EXPECT_EQ(vlk::RatedCurrentCode(AsTyped(v), range), n);
        }
    }
}

TEST(RatedCurrent, ValuesOfTheRangeTable)
{
    struct Case {
        std::int32_t range;
        int code;
        double amperes;
    };
    // W1 to W6 start at 8 A and double from range to range, and the step grows with them: 0.1 A in
    // W1, 3.2 A in W6, hence 256 + 3.2 = 259.2. Range 7 counts 1 + 0.0125 n, so code 200 is 3.5.
    // Other numbers, negative ones too, use 16 + 0.2 n.
    const Case cases[] = {
        {1, 0, 8},     {1, 1, 8.1},  {1, 200, 28}, {2, 0, 16},     {3, 0, 32},   {4, 0, 64},
        {5, 0, 128},   {6, 0, 256},  {6, 1, 259.2}, {7, 0, 1},     {7, 200, 3.5}, {7, 1, 1.0125},
        {0, 0, 16},    {8, 5, 17},   {-3, 1, 16.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " code " << c.code);
        EXPECT_NEAR(In(c.range, static_cast<std::uint8_t>(c.code)), c.amperes, 1e-9);
    }
}

TEST(ValueToCode, TypedValuesLandOnTheDocumentedCodes)
{
    struct Case {
        const char* what;
        std::uint8_t code;
        int expected;
    };
    // In W1 to W6 the nearest step wins, but T1 drops the fraction: 7.3 s lies between 7.0 s (140)
    // and 7.5 s (141) and becomes 140. Factor F falls as its code rises, so dropping the fraction
    // gives the larger value. T1 and T2 input outside the scale takes the last code on both sides,
    // so 0.03 s turns into the longest time, 300 s.
    const Case cases[] = {
        {"28.0 A in W1", vlk::RatedCurrentCode(28.0, 1), 200},
        {"8.07 A in W1 rounds to 8.1 A", vlk::RatedCurrentCode(8.07, 1), 1},
        {"8.03 A in W1 rounds to 8.0 A", vlk::RatedCurrentCode(8.03, 1), 0},
        {"3.5 relative", vlk::RatedCurrentCode(3.5, 7), 200},
        {"relative truncates below a step", vlk::RatedCurrentCode(1.0124, 7), 0},
        {"relative truncates above a step", vlk::RatedCurrentCode(1.0249, 7), 1},
        {"W ranges outside 1..6 use 16 + 0.2 n", vlk::RatedCurrentCode(17.0, 0), 5},
        {"7.3 s", vlk::TimeT1Code(7.3), 140},
        {"1.0 s ends the first T1 segment", vlk::TimeT1Code(1.0), 96},
        {"5.0 s ends the second", vlk::TimeT1Code(5.0), 136},
        {"20 s", vlk::TimeT1Code(20.0), 166},
        {"300 s", vlk::TimeT1Code(300.0), 246},
        {"T1 below 0.04 s", vlk::TimeT1Code(0.03), 246},
        {"T1 above 300 s", vlk::TimeT1Code(301.0), 246},
        {"2.0 s tI>>", vlk::TimeT2Code(2.0), 146},
        {"T2 above 3 s", vlk::TimeT2Code(3.5), 196},
        {"T2 below 0.04 s", vlk::TimeT2Code(0.0), 196},
        {"a = 0.05", vlk::FactorFCode(0.05), 199},
        {"a between steps takes the larger a", vlk::FactorFCode(9.97), 0},
        {"I> 2.5", vlk::FactorACode(2.5), 32},
        {"I>> 20", vlk::FactorBCode(20.0), 191},
        {"Ie> 0.2", vlk::FactorCCode(0.2), 3},
        {"tIe> 20 s", vlk::TimeT3Code(20.0), 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.code, c.expected);
    }
}

TEST(ValueToCode, KeepsTheLowEightBitsOfTheTruncatedResult)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::uint8_t code;
        int expected;
    };
    // 15 A is five steps of 0.2 A below the 16 A of W2, yet the result is -4: adding half a step
    // gives -4.5, and truncation goes toward zero. The low eight bits of -4 are 252. A plain cast
    // of NaN or 1e300 to int is undefined in C++, so the last two rows fix 0 as the result.
    const Case cases[] = {
        {"code 256 of scale A", vlk::FactorACode(0.9 + 0.05 * 256), 0},
        {"negative result -3", vlk::FactorBCode(0.5), 253},
        {"negative result -4 of In", vlk::RatedCurrentCode(15.0, 2), 252},
        {"no number", vlk::FactorACode(nan), 0},
        {"far beyond any int", vlk::FactorCCode(1e300), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.code, c.expected);
    }
}

TEST(TimeScales, CodesBeyondTheLastStepKeepTheLastValue)
{
    struct Case {
        const char* what;
        double value;
        double expected;
    };
    // T1 is built from segments with growing steps: 0.01 s up to code 96, 0.1 s up to 136, 0.5 s
    // up to 166, 2 s up to 206 and 5 s up to 246. The pairs around a segment end catch a step
    // applied one code too early or too late.
    const Case cases[] = {
        {"T1 96", vlk::TimeT1(96), 1.0},    {"T1 97", vlk::TimeT1(97), 1.1},
        {"T1 136", vlk::TimeT1(136), 5.0},  {"T1 137", vlk::TimeT1(137), 5.5},
        {"T1 166", vlk::TimeT1(166), 20.0}, {"T1 167", vlk::TimeT1(167), 22.0},
        {"T1 206", vlk::TimeT1(206), 100},  {"T1 207", vlk::TimeT1(207), 105},
        {"T1 246", vlk::TimeT1(246), 300},  {"T1 250", vlk::TimeT1(250), 300},
        {"T1 255", vlk::TimeT1(255), 300},  {"T2 196", vlk::TimeT2(196), 3.0},
        {"T2 97", vlk::TimeT2(97), 1.02},   {"T2 197", vlk::TimeT2(197), 3.0},
        {"T2 255", vlk::TimeT2(255), 3.0},  {"T3 0", vlk::TimeT3(0), 0.1},
        {"F 0", vlk::FactorF(0), 10.0},     {"F 199", vlk::FactorF(199), 0.05},
        {"F 200", vlk::FactorF(200), 0.0},  {"F 201", vlk::FactorF(201), 0.0},
        {"F 255", vlk::FactorF(255), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.value, c.expected, 1e-9);
    }
}

TEST(RoundTo, RoundsHalfAwayFromZero)
{
    struct Case {
        double x;
        int decimals;
        double expected;
    };
    // 2.345 has no exact binary form, so scaling it by 100 can land just beside 234.5. The long
    // 0.05 is what 10 - 9.95 leaves in doubles.
    const Case cases[] = {
        {2.345, 2, 2.35}, {-2.345, 2, -2.35}, {0.0449, 2, 0.04}, {1.5, 0, 2},
        {-1.5, 0, -2},    {0.05000000000000071, 3, 0.05},     {9.9996, 3, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " to " << c.decimals);
        EXPECT_DOUBLE_EQ(vlk::RoundTo(c.x, c.decimals), c.expected);
    }
}

TEST(TripCurrent, ScalesWithTheRangeTypeInForce)
{
    struct Case {
        std::int32_t range;
        double expected;
    };
    // W2 gives 0.0325839 A per count, and W1, W3 and W6 scale that by 1/2, 2 and 16. Ranges 0 and
    // 9 are treated like the relative range 7 here, whereas RatedCurrent uses 16 + 0.2 n for
    // numbers outside its table.
    const Case cases[] = {
        {1, 16.29195}, {2, 32.5839}, {3, 65.1678}, {6, 521.3424},
        {7, 2.03649375}, {0, 2.03649375}, {9, 2.03649375},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        EXPECT_NEAR(vlk::TripCurrent(1000, c.range), c.expected, 1e-9);
    }
    // The largest 16-bit count in the highest range, about 34166 A, shows that the product is not
    // cut to 16 bits.
    EXPECT_NEAR(vlk::TripCurrent(65535, 6), 65535 * 16 * 0.0325839, 1e-6);
}

}  // namespace
