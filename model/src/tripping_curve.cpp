/*
 * Turns a parameter block into the protection stages that are switched on, and computes trip times
 * and plot points from them. TrippingCurvesOf runs each StageBytes description through StageOf,
 * which decodes the bytes with the value_conversion functions and drops stages that are off or not
 * shown for the hardware type. The resulting TripStage values carry what TripTime and CurvePoints
 * need, so neither looks at the block again. Currents passed in must be in the unit of the
 * pick-up: amperes, or multiples when the range type is relative.
 */
#include "model/tripping_curve.h"

#include <algorithm>
#include <cmath>

#include "model/para_calc.h"
#include "model/view_rows.h"
#include "model/value_conversion.h"

namespace vlk {
namespace {

// Constants of t = a * k / ((I / pickup)^alpha - 1), with "a" taken from the time byte.
struct InverseCurve {
    std::uint8_t characteristic;
    double k;
    double alpha;
};

// Characteristic codes with an inverse curve; 0 is definite time.
constexpr InverseCurve kInverseCurves[] = {
    {1, 0.14, 0.02},  // normal inverse
    {2, 13.5, 1.0},   // very inverse
    {3, 80.0, 2.0},   // extremely inverse
    {4, 120.0, 1.0},  // long-time inverse
};

const InverseCurve* CurveOf(std::uint8_t characteristic)
{
    for (const InverseCurve& c : kInverseCurves)
        if (c.characteristic == characteristic)
            return &c;
    return nullptr;
}

// Says where a stage keeps its bytes and which functions decode them, so StageOf needs no branch
// per stage.
struct StageBytes {
    int factor_row;
    std::size_t factor_byte;
    double (*factor)(std::uint8_t);
    std::size_t time_byte;
    double (*time)(std::uint8_t);
    std::size_t characteristic_byte;  // kNone: always definite time
};

// Lies beyond the 16 block bytes, so it must be compared before it is used as an index.
constexpr std::size_t kNone = 99;

constexpr StageBytes kI1{param_row::kFactorI1, param_byte::kFactorI1, FactorA, param_byte::kTimeI1, TimeT1,
                         param_byte::kCharacteristic};
constexpr StageBytes kI2{param_row::kFactorI2, param_byte::kFactorI2, FactorB, param_byte::kTimeI2, TimeT2, kNone};
constexpr StageBytes kIe1{param_row::kFactorIe1, param_byte::kFactorIe1, FactorC, param_byte::kTimeIe1, TimeT3,
                          param_byte::kEarthCharacteristic};
constexpr StageBytes kIe2{param_row::kFactorIe2, param_byte::kFactorIe2, FactorB, param_byte::kTimeIe2, TimeT3, kNone};

// Ties the curves to the parameter view: a stage whose factor row is hidden for this hardware type
// gets no curve either.
bool HasRow(const dt_parameter& block, int row)
{
    const std::vector<int> rows = ParameterViewRows(block.hardware_type);
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

std::optional<TripStage> StageOf(const dt_parameter& block, const StageBytes& s)
{
    const std::uint8_t factor = block.block[s.factor_byte];
    // The off code must be caught before decoding; FactorA would turn 255 into an ordinary 13.65.
    if (factor == kOffCode || !HasRow(block, s.factor_row))
        return std::nullopt;
    TripStage stage;
    stage.factor_row = s.factor_row;
    // Factor code 6 on I> gives 1.2; with a rated current of 20 A the pick-up is 24 A.
    stage.pickup = s.factor(factor) * RatedCurrent(block.block[param_byte::kRatedCurrent], block.range_type);
    stage.shape = CurveShape::DefiniteTime;
    const std::uint8_t time = block.block[s.time_byte];
    stage.characteristic = s.characteristic_byte == kNone ? 0 : block.block[s.characteristic_byte];
    if (stage.characteristic == 0) {
        stage.time = s.time(time);
        return stage;
    }
    // Any other characteristic turns the time byte into the multiplier "a".
    stage.time = FactorF(time);
    if (const InverseCurve* curve = CurveOf(stage.characteristic)) {
        stage.shape = CurveShape::Inverse;
        stage.k = curve->k;
        stage.alpha = curve->alpha;
    } else {
        // Codes without an entry in kInverseCurves, such as 5, land here; k and alpha are not set
        // from the table.
        stage.without_curve = true;
    }
    return stage;
}

void AddStage(std::vector<TripStage>& stages, const dt_parameter& block, const StageBytes& s)
{
    if (auto stage = StageOf(block, s))
        stages.push_back(*stage);
}

}  // namespace

TrippingCurves TrippingCurvesOf(const dt_parameter& block)
{
    TrippingCurves curves;
    curves.relative = block.range_type == range::kRelative;
    AddStage(curves.phase, block, kI1);
    AddStage(curves.phase, block, kI2);
    AddStage(curves.earth, block, kIe1);
    AddStage(curves.earth, block, kIe2);
    return curves;
}

// A definite-time stage trips at exactly its pick-up, an inverse one only above it, because the
// denominator is zero there. With k = 13.5, alpha = 1 and a = 1, twice the pick-up gives 13.5 / (2
// - 1) = 13.5 s.
std::optional<double> TripTime(const TripStage& stage, double current)
{
    if (stage.shape == CurveShape::DefiniteTime)
        return current >= stage.pickup ? std::optional<double>(stage.time) : std::nullopt;
    if (current <= stage.pickup || stage.pickup <= 0)
        return std::nullopt;
    const double denominator = std::pow(current / stage.pickup, stage.alpha) - 1.0;
    // Just above the pick-up the power can round to 1; that gives no time instead of an infinite
    // one.
    return denominator > 0 ? std::optional<double>(stage.time * stage.k / denominator) : std::nullopt;
}

// Stages that do not trip are skipped, so an empty list or a current below each pick-up gives
// nullopt.
std::optional<double> TripTime(const std::vector<TripStage>& stages, double current)
{
    std::optional<double> fastest;
    for (const TripStage& stage : stages)
        if (const auto t = TripTime(stage, current); t && (!fastest || *t < *fastest))
            fastest = t;
    return fastest;
}

std::vector<std::pair<double, double>> CurvePoints(const TripStage& stage, double max_current, int count)
{
    std::vector<std::pair<double, double>> points;
    if (count < 2 || stage.pickup <= 0 || max_current <= stage.pickup)
        return points;
    // An inverse curve starts just above its pick-up, where its time is finite.
    const double first = stage.shape == CurveShape::Inverse ? stage.pickup * 1.05 : stage.pickup;
    // Equal steps in the logarithm space the points evenly on a log axis: from 20 to 2000 with
    // count 3 they are 20, 200 and 2000. The count of at least 2 checked above keeps the divisor
    // from being zero.
    const double step = std::log(max_current / first) / (count - 1);
    for (int i = 0; i < count; ++i) {
        const double current = first * std::exp(step * i);
        // Currents without a trip time are left out, so the result can hold fewer than count
        // points.
        if (const auto t = TripTime(stage, current))
            points.emplace_back(current, *t);
    }
    return points;
}

}  // namespace vlk
