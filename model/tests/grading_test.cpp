#include "model/grading.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/parameter_block.h"
#include "model/value_conversion.h"

namespace {

using vlk::GradeVerdict;
using vlk::StageGroup;

// A phase stage as a set gives it: off, definite time (s) or an inverse
// curve (characteristic code and multiplier).
struct Stage {
    double factor = 0;  // x In; 0: off
    std::uint8_t characteristic = 0;
    double time = 0;    // s, or the multiplier of an inverse curve
};

// A type-6 set in range W2 (In 16 A): I> and I>> as given, the earth stages
// as given (Ie> definite time, Ie>> definite time).
vlk::dt_parameter Block(Stage i1, Stage i2, Stage ie1 = {}, Stage ie2 = {})
{
    vlk::dt_parameter p;
    vlk::SetDefaultParameters(p, vlk::hardware::kQol);
    p.range_type = 2;
    auto& b = p.block;
    b[vlk::param_byte::kRatedCurrent] = 0;
    b[vlk::param_byte::kCharacteristic] = i1.characteristic;
    b[vlk::param_byte::kFactorI1] = i1.factor > 0 ? vlk::FactorACode(i1.factor) : vlk::kOffCode;
    b[vlk::param_byte::kTimeI1] = i1.characteristic ? vlk::FactorFCode(i1.time) : vlk::TimeT1Code(i1.time);
    b[vlk::param_byte::kFactorI2] = i2.factor > 0 ? vlk::FactorBCode(i2.factor) : vlk::kOffCode;
    b[vlk::param_byte::kTimeI2] = vlk::TimeT2Code(i2.time);
    b[vlk::param_byte::kEarthCharacteristic] = 0;
    b[vlk::param_byte::kFactorIe1] = ie1.factor > 0 ? vlk::FactorCCode(ie1.factor) : vlk::kOffCode;
    b[vlk::param_byte::kTimeIe1] = vlk::TimeT3Code(ie1.time);
    b[vlk::param_byte::kFactorIe2] = ie2.factor > 0 ? vlk::FactorBCode(ie2.factor) : vlk::kOffCode;
    b[vlk::param_byte::kTimeIe2] = vlk::TimeT3Code(ie2.time);
    return p;
}

vlk::GradedSet Set(const std::string& name, const vlk::dt_parameter& block, double scale = 1)
{
    return {name, vlk::TrippingCurvesOf(block), scale};
}

// The formula, apart from the model: the table's values of the codes the
// block holds, and IEC 60255-151 for the inverse curves.
double In() { return vlk::RatedCurrent(0, 2); }
double PickupI1(double factor) { return vlk::FactorA(vlk::FactorACode(factor)) * In(); }
double PickupI2(double factor) { return vlk::FactorB(vlk::FactorBCode(factor)) * In(); }
double T1(double s) { return vlk::TimeT1(vlk::TimeT1Code(s)); }
double T2(double s) { return vlk::TimeT2(vlk::TimeT2Code(s)); }
double Tms(double a) { return vlk::FactorF(vlk::FactorFCode(a)); }
double VeryInverse(double tms, double pickup, double current) { return tms * 13.5 / (current / pickup - 1.0); }
double NormalInverse(double tms, double pickup, double current)
{
    return tms * 0.14 / (std::pow(current / pickup, 0.02) - 1.0);
}

constexpr std::uint8_t kNormalInverse = 1;
constexpr std::uint8_t kVeryInverse = 2;

const vlk::GradeRow& PhaseRow(const std::vector<vlk::GradeRow>& rows, std::size_t pair = 0)
{
    return rows.at(2 * pair);
}

// Known pairs: the smallest margin and where it lies against the formula.
TEST(Grading, SmallestMarginOfKnownPairsFollowsTheFormula)
{
    struct Case {
        const char* name;
        vlk::dt_parameter down, up;
        double margin;   // expected smallest margin
        double current;  // where
        GradeVerdict verdict;
    };
    const double up_i1 = PickupI1(3.0);
    const double end = 20 * PickupI1(3.0);  // the pair's highest pick-up is the upstream I>
    const Case cases[] = {
        // Definite time both: the upstream I>> cuts the margin at its pick-up.
        {"definite against definite", Block({1.0, 0, 0.5}, {5.0, 0, 0.05}), Block({1.5, 0, 0.9}, {8.0, 0, 0.3}),
         T2(0.3) - T2(0.05), PickupI2(8.0), GradeVerdict::MarginShort},
        // The inverse feeder is slowest where the incomer starts.
        {"inverse against definite", Block({1.0, kVeryInverse, 0.1}, {}), Block({3.0, 0, 1.0}, {}),
         T1(1.0) - VeryInverse(Tms(0.1), PickupI1(1.0), up_i1), up_i1, GradeVerdict::Grades},
        // A very inverse incomer overtakes a definite-time feeder at high currents.
        {"a pair that crosses", Block({1.0, 0, 1.0}, {}), Block({3.0, kVeryInverse, 0.5}, {}),
         VeryInverse(Tms(0.5), up_i1, end) - T1(1.0), end, GradeVerdict::UpstreamFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = vlk::GradeSets({Set("down", c.down), Set("up", c.up)}, {});
        ASSERT_EQ(rows.size(), 2u);
        const vlk::GradeRow& row = PhaseRow(rows);
        ASSERT_TRUE(row.margin && row.current);
        EXPECT_NEAR(*row.margin, c.margin, 1e-6);
        EXPECT_NEAR(*row.current, c.current, c.current * 1e-6);
        EXPECT_EQ(row.verdict, c.verdict);
        EXPECT_FALSE(row.upstream_alone_from);
    }
}

// Two inverse curves: the margin at chosen currents is the formula's, and no
// current of a dense scan has a smaller margin than the one found.
TEST(Grading, InverseAgainstInverseFindsTheSmallestMargin)
{
    const auto down = Set("down", Block({1.0, kNormalInverse, 0.1}, {}));
    const auto up = Set("up", Block({1.5, kNormalInverse, 0.3}, {}));
    const double pd = PickupI1(1.0), pu = PickupI1(1.5);
    const auto formula = [&](double i) { return NormalInverse(Tms(0.3), pu, i) - NormalInverse(Tms(0.1), pd, i); };
    for (double current : {1.2 * pu, 2 * pu, 7 * pu, 19 * pu}) {
        const auto m = vlk::MarginAt(down, up, StageGroup::Phase, current);
        ASSERT_TRUE(m);
        EXPECT_NEAR(*m, formula(current), 1e-9) << current;
    }
    const vlk::GradeRow row = PhaseRow(vlk::GradeSets({down, up}, {}));
    ASSERT_TRUE(row.margin);
    double scanned = 1e9;
    for (int i = 1; i <= 200000; ++i)
        scanned = std::min(scanned, formula(pu * std::pow(20.0, i / 200000.0)));
    EXPECT_NEAR(*row.margin, scanned, 1e-6);
    EXPECT_LE(*row.margin, scanned + 1e-12);
    EXPECT_NEAR(*row.margin, formula(*row.current), 1e-12);
}

// The chosen margin itself grades; one time step less does not.
TEST(Grading, MarginExactlyTheChosenOneGrades)
{
    struct Case {
        double up_time;
        GradeVerdict verdict;
    };
    // 0.7 - 0.4 is a hair below 0.3 in binary floating point.
    for (const Case& c : {Case{0.7, GradeVerdict::Grades}, Case{0.69, GradeVerdict::MarginShort}}) {
        SCOPED_TRACE(c.up_time);
        const auto rows =
            vlk::GradeSets({Set("down", Block({1.0, 0, 0.4}, {})), Set("up", Block({1.5, 0, c.up_time}, {}))}, {0.3});
        EXPECT_EQ(PhaseRow(rows).verdict, c.verdict);
    }
    const auto rows =
        vlk::GradeSets({Set("down", Block({1.0, 0, 0.4}, {})), Set("up", Block({1.5, 0, 0.6}, {}))}, {0.2});
    EXPECT_EQ(PhaseRow(rows).verdict, GradeVerdict::Grades);
}

// Stages that are off; an upstream relay that picks up below the feeder.
TEST(Grading, StagesOffAndAnUpstreamRelayAlone)
{
    const auto with_earth = Block({1.0, 0, 0.5}, {}, {0.5, 0, 0.4});
    const auto without_earth = Block({1.0, 0, 0.5}, {});
    struct Case {
        const char* name;
        vlk::dt_parameter down, up;
        GradeVerdict earth;
    };
    const Case cases[] = {
        {"no earth stage on either", without_earth, without_earth, GradeVerdict::NotCompared},
        {"the feeder alone has one", with_earth, without_earth, GradeVerdict::NotCompared},
        {"the incomer alone has one", without_earth, with_earth, GradeVerdict::UpstreamFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = vlk::GradeSets({Set("down", c.down), Set("up", c.up)}, {});
        EXPECT_EQ(rows.at(1).group, StageGroup::Earth);
        EXPECT_EQ(rows.at(1).verdict, c.earth);
    }
    // The incomer picks up at 0.9 x In, the feeder at 1.2 x In.
    const auto rows = vlk::GradeSets({Set("down", Block({1.2, 0, 0.2}, {})), Set("up", Block({0.9, 0, 1.0}, {}))}, {});
    const vlk::GradeRow& row = PhaseRow(rows);
    EXPECT_EQ(row.verdict, GradeVerdict::UpstreamFirst);
    ASSERT_TRUE(row.upstream_alone_from);
    EXPECT_NEAR(*row.upstream_alone_from, PickupI1(0.9), 1e-9);
    EXPECT_FALSE(vlk::AllGrade(rows));
}

// Scales put both sets on primary amperes: a feeder behind 100/1 and an
// incomer behind 400/1 with the same relay settings grade by current.
TEST(Grading, ScalesPutTheSetsOnPrimaryAmperes)
{
    std::vector<vlk::GradedSet> sets = {Set("feeder", Block({1.0, 0, 0.2}, {})),
                                        Set("incomer", Block({1.0, 0, 0.6}, {}))};
    const vlk::GradingAxis axis = vlk::ResolveAxis(sets, {100.0, 400.0});
    ASSERT_TRUE(axis.ok) << axis.error;
    EXPECT_EQ(axis.unit, vlk::AxisUnit::PrimaryAmperes);
    const auto rows = vlk::GradeSets(sets, {});
    EXPECT_EQ(PhaseRow(rows).verdict, GradeVerdict::Grades);
    EXPECT_NEAR(*PhaseRow(rows).current, 400 * PickupI1(1.0), 1e-6);
    EXPECT_FALSE(vlk::MarginAt(sets[0], sets[1], StageGroup::Phase, 399 * PickupI1(1.0)));
}

TEST(Grading, AxisNeedsRatiosWhereUnitsDiffer)
{
    auto relative = Block({1.0, 0, 0.2}, {});
    relative.range_type = 7;
    const auto amperes = Block({1.0, 0, 0.6}, {});
    struct Case {
        const char* name;
        std::vector<vlk::dt_parameter> blocks;
        std::vector<std::optional<double>> scales;
        bool ok;
        vlk::AxisUnit unit;
    };
    const Case cases[] = {
        {"amperes, no ratios", {amperes, amperes}, {{}, {}}, true, vlk::AxisUnit::RelayAmperes},
        {"relative, no ratios", {relative, relative}, {{}, {}}, true, vlk::AxisUnit::Multiples},
        {"mixed, both ratios", {relative, amperes}, {400.0, 100.0}, true, vlk::AxisUnit::PrimaryAmperes},
        {"mixed, one ratio", {relative, amperes}, {400.0, {}}, false, {}},
        {"same unit, one ratio", {amperes, amperes}, {{}, 100.0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vlk::GradedSet> sets;
        for (const auto& b : c.blocks)
            sets.push_back(Set("s" + std::to_string(sets.size()), b));
        const vlk::GradingAxis axis = vlk::ResolveAxis(sets, c.scales);
        EXPECT_EQ(axis.ok, c.ok) << axis.error;
        if (c.ok)
            EXPECT_EQ(axis.unit, c.unit);
        else
            EXPECT_NE(axis.error.find("ratio"), std::string::npos);
    }
}

TEST(Grading, RatiosAreParsedWithinTheirBounds)
{
    struct Case {
        const char* text;
        vlk::ScaleParse result;
        double scale;
    };
    const Case cases[] = {
        {"400/1", vlk::ScaleParse::Ok, 400},  {"400/5", vlk::ScaleParse::Ok, 80},
        {"600", vlk::ScaleParse::Ok, 600},    {"0.5", vlk::ScaleParse::Ok, 0.5},
        {"0", vlk::ScaleParse::NotPositive, 0}, {"-400/1", vlk::ScaleParse::NotPositive, 0},
        {"400/0", vlk::ScaleParse::NotPositive, 0}, {"1e9/1", vlk::ScaleParse::OutOfRange, 0},
        {"1/1000", vlk::ScaleParse::OutOfRange, 0}, {"abc", vlk::ScaleParse::NotANumber, 0},
        {"400/", vlk::ScaleParse::NotANumber, 0},   {"", vlk::ScaleParse::NotANumber, 0},
        {"nan", vlk::ScaleParse::NotANumber, 0},    {"400/1/1", vlk::ScaleParse::NotANumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double scale = -1;
        EXPECT_EQ(vlk::ParseCurrentScale(c.text, scale), c.result);
        if (c.result == vlk::ScaleParse::Ok)
            EXPECT_DOUBLE_EQ(scale, c.scale);
        else
            EXPECT_EQ(scale, -1);
        EXPECT_EQ(vlk::ScaleParseText(c.result, c.text).empty(), c.result == vlk::ScaleParse::Ok);
    }
}

}  // namespace
