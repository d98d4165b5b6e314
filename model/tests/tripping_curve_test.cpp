/*
 * Checks how a parameter set becomes trip stages and how long a stage takes at a given current.
 * Set() encodes the settings into the byte block, TrippingCurvesOf decodes them into phase and
 * earth stages, and TripTime and CurvePoints evaluate those stages. Expected values go through the
 * same code conversions as the set, so a step of a scale cannot show up as an error of the curve.
 */
#include "model/tripping_curve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/para_calc.h"
#include "model/value_conversion.h"

namespace {

using vlk::CurveShape;

// A type-3 set in range W2: In 16 A (code 0), I> 1.5 x Is, I>> 4 x Is.
vlk::dt_parameter Set(std::uint8_t characteristic, std::uint8_t time_code, std::int32_t hardware_type = 3)
{
    vlk::dt_parameter p;
    vlk::SetDefaultParameters(p, hardware_type);
    p.range_type = 2;
    p.block[vlk::param_byte::kRatedCurrent] = 0;
    p.block[vlk::param_byte::kCharacteristic] = characteristic;
    p.block[vlk::param_byte::kFactorI1] = vlk::FactorACode(1.5);
    // The meaning of this byte depends on the characteristic: with 0 it is a T1 time code, with 1
    // to 7 a factor F code. Callers must encode time_code to match.
    p.block[vlk::param_byte::kTimeI1] = time_code;
    p.block[vlk::param_byte::kFactorI2] = vlk::FactorBCode(4.0);
    p.block[vlk::param_byte::kTimeI2] = vlk::TimeT2Code(0.1);
    return p;
}

// The multiple must be above 1, since the divisor is zero at 1. With tms 0.5, k 13.5 and alpha 1,
// twice the pickup gives 0.5 * 13.5 / (2 - 1) = 6.75 s.
double Iec(double tms, double k, double alpha, double multiple)
{
    return tms * k / (std::pow(multiple, alpha) - 1.0);
}

// The inverse curves against the formula at chosen multiples of Is.
TEST(TrippingCurve, InverseStagesFollowTheIecFormula)
{
    struct Case {
        std::uint8_t characteristic;
        double k;
        double alpha;
    };
    const Case cases[] = {{1, 0.14, 0.02}, {2, 13.5, 1.0}, {3, 80.0, 2.0}, {4, 120.0, 1.0}};
    const std::uint8_t tms_code = vlk::FactorFCode(0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.characteristic));
        const auto curves = vlk::TrippingCurvesOf(Set(c.characteristic, tms_code));
        ASSERT_EQ(curves.phase.size(), 2u);
        const vlk::TripStage& i1 = curves.phase[0];
        EXPECT_EQ(i1.shape, CurveShape::Inverse);
        // Code 0 of W2 is 16 A, so the pickup is 1.5 * 16 = 24 A.
        EXPECT_DOUBLE_EQ(i1.pickup, vlk::FactorA(vlk::FactorACode(1.5)) * vlk::RatedCurrent(0, 2));
        for (double multiple : {1.1, 2.0, 5.0, 10.0, 20.0}) {
            const auto t = vlk::TripTime(i1, multiple * i1.pickup);
            ASSERT_TRUE(t.has_value()) << multiple;
            EXPECT_NEAR(*t, Iec(vlk::FactorF(tms_code), c.k, c.alpha, multiple), 1e-9) << multiple;
        }
        // An inverse stage has no time at its pickup itself, where the formula would divide by
        // zero.
        EXPECT_FALSE(vlk::TripTime(i1, i1.pickup).has_value());
        EXPECT_FALSE(vlk::TripTime(i1, 0.9 * i1.pickup).has_value());
    }
}

TEST(TrippingCurve, DefiniteTimeAndCodesWithoutACurve)
{
    const auto definite = vlk::TrippingCurvesOf(Set(0, vlk::TimeT1Code(0.5)));
    const vlk::TripStage& i1 = definite.phase[0];
    EXPECT_EQ(i1.shape, CurveShape::DefiniteTime);
    EXPECT_FALSE(i1.without_curve);
    // Unlike an inverse stage, a definite-time stage already trips at exactly its pickup, and its
    // time stays the same at 50 times that current.
    EXPECT_DOUBLE_EQ(*vlk::TripTime(i1, i1.pickup), vlk::TimeT1(vlk::TimeT1Code(0.5)));
    EXPECT_DOUBLE_EQ(*vlk::TripTime(i1, 50 * i1.pickup), vlk::TimeT1(vlk::TimeT1Code(0.5)));

    // These characteristics fall back to definite time but keep the factor F reading of the time
    // byte, so 0.3 is used directly as the time. The without_curve flag tells them apart from
    // characteristic 0.
    for (std::uint8_t characteristic : {5, 6, 7}) {
        const auto curves = vlk::TrippingCurvesOf(Set(characteristic, vlk::FactorFCode(0.3)));
        EXPECT_EQ(curves.phase[0].shape, CurveShape::DefiniteTime) << int(characteristic);
        EXPECT_TRUE(curves.phase[0].without_curve);
        EXPECT_DOUBLE_EQ(curves.phase[0].time, vlk::FactorF(vlk::FactorFCode(0.3)));
    }

    // I>> is definite time and the faster one at high currents.
    const auto curves = vlk::TrippingCurvesOf(Set(1, vlk::FactorFCode(1.0)));
    const vlk::TripStage& i2 = curves.phase[1];
    EXPECT_EQ(i2.shape, CurveShape::DefiniteTime);
    // I>> picks up at 4 * 16 = 64 A. At 128 A the inverse stage would need about 4 s, so the 0.1 s
    // of I>> wins; at 28.8 A just I> has picked up and its time stands.
    EXPECT_DOUBLE_EQ(*vlk::TripTime(curves.phase, 2 * i2.pickup), vlk::TimeT2(vlk::TimeT2Code(0.1)));
    EXPECT_EQ(*vlk::TripTime(curves.phase, 1.2 * curves.phase[0].pickup),
              *vlk::TripTime(curves.phase[0], 1.2 * curves.phase[0].pickup));
}

TEST(TrippingCurve, StagesFollowTheHardwareTypeAndTheOffCode)
{
    vlk::dt_parameter type1 = Set(0, 10, 1);
    EXPECT_EQ(vlk::TrippingCurvesOf(type1).phase.size(), 2u);
    EXPECT_TRUE(vlk::TrippingCurvesOf(type1).earth.empty());

    vlk::dt_parameter off = Set(0, 10, 3);
    off.block[vlk::param_byte::kFactorI2] = vlk::kOffCode;
    const auto curves = vlk::TrippingCurvesOf(off);
    ASSERT_EQ(curves.phase.size(), 1u);
    ASSERT_EQ(curves.earth.size(), 1u);
    EXPECT_EQ(curves.earth[0].factor_row, vlk::param_row::kFactorIe1);

    // The stage counts below rest on the defaults of type 10, which must leave its stages switched
    // on.
    vlk::dt_parameter type10;
    vlk::SetDefaultParameters(type10, 10);
    const auto second = vlk::TrippingCurvesOf(type10);
    ASSERT_EQ(second.phase.size(), 1u);  // no I>> row on type 10
    EXPECT_EQ(second.earth.size(), 2u);

    vlk::dt_parameter relative = Set(0, 10);
    relative.range_type = vlk::range::kRelative;
    EXPECT_TRUE(vlk::TrippingCurvesOf(relative).relative);
    EXPECT_FALSE(vlk::TrippingCurvesOf(Set(0, 10)).relative);
}

TEST(TrippingCurve, PointsRunFromThePickupAndFallForAnInverseCurve)
{
    const auto curves = vlk::TrippingCurvesOf(Set(2, vlk::FactorFCode(0.5)));
    // The range runs from 24 A to 480 A. The first point has to lie above the pickup because an
    // inverse stage has no time there.
    const auto points = vlk::CurvePoints(curves.phase[0], 20 * curves.phase[0].pickup, 50);
    ASSERT_EQ(points.size(), 50u);
    EXPECT_GT(points.front().first, curves.phase[0].pickup);
    EXPECT_NEAR(points.back().first, 20 * curves.phase[0].pickup, 1e-9);
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_GT(points[i].first, points[i - 1].first);
        EXPECT_LT(points[i].second, points[i - 1].second);
    }
}

}  // namespace
