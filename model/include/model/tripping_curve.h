#pragma once
// The time-current characteristic of a parameter set: for each stage that
// is on, its pick-up current and when it trips at a given current. The I>
// and Ie> stages follow their characteristic: definite time, or an inverse
// curve t = TMS * k / ((I/Is)^alpha - 1) (normal inverse k 0.14, alpha 0.02;
// very inverse 13.5, 1; extremely inverse 80, 2; long-time inverse 120, 1).
// A characteristic without such a curve (RI, HH, fuse) is drawn as definite
// time at its multiplier and flagged. I>> and Ie>> are definite time.
// Currents are in the set's unit: amperes for the ranges W1..W6, multiples
// of I min for the relative setting. No Qt here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/parameter_block.h"

namespace vlk {

enum class CurveShape { DefiniteTime, Inverse };

struct TripStage {
    int factor_row;          // the stage's factor row of the parameter table (param_row)
    double pickup;           // Is: the current from which it trips
    CurveShape shape;
    double time;             // definite time in s, or the multiplier TMS of an inverse curve
    double k = 0;            // inverse curve constants
    double alpha = 0;
    bool without_curve = false;  // its characteristic has no curve: drawn as definite time
    std::uint8_t characteristic = 0;
};

struct TrippingCurves {
    std::vector<TripStage> phase;  // I>, I>>
    std::vector<TripStage> earth;  // Ie>, Ie>> (relays with earth current)
    bool relative = false;         // currents in multiples of I min, else in A
};

TrippingCurves TrippingCurvesOf(const dt_parameter& block);

// When the stage trips at current; nullopt below its pick-up (and at it,
// for an inverse curve).
std::optional<double> TripTime(const TripStage& stage, double current);

// The fastest of the stages at current; nullopt when none trips.
std::optional<double> TripTime(const std::vector<TripStage>& stages, double current);

// Points (current, time) of the stage's curve from its pick-up to
// max_current, spaced evenly on a logarithmic axis.
std::vector<std::pair<double, double>> CurvePoints(const TripStage& stage, double max_current, int count);

}  // namespace vlk
