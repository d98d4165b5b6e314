#pragma once
// Grading of relays in series: for sets ordered from downstream (the feeder)
// to upstream (the incomer, the transformer), each adjacent pair must trip
// downstream first at every fault current where both trip, by at least a
// grading margin. The phase stages (I>, I>>) and the earth stages (Ie>,
// Ie>>) are graded apart; within a group the fastest stage of a relay
// decides its time (the rules of tripping_curve.h). Currents are compared
// on one axis: primary amperes, reached through a scale per set (a current
// transformer ratio for sets in amperes, the primary current of 1 x I min
// for a relative set), or the sets' own unit when all share one. No Qt.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/tripping_curve.h"

namespace vlk {

enum class StageGroup { Phase, Earth };

// Primary amperes per unit of a set's currents, from "P/S" (a transformer
// ratio, "400/1") or "P" (P/1; for a relative set, the primary current of
// 1 x I min). The scale lies within [kMinCurrentScale, kMaxCurrentScale].
inline constexpr double kMinCurrentScale = 0.01;
inline constexpr double kMaxCurrentScale = 100000;
enum class ScaleParse { Ok, NotANumber, NotPositive, OutOfRange };
ScaleParse ParseCurrentScale(std::string_view text, double& scale);
// A sentence for a refused scale, naming the text.
std::string ScaleParseText(ScaleParse result, std::string_view text);

// The unit of the common current axis.
enum class AxisUnit { PrimaryAmperes, RelayAmperes, Multiples };
std::string AxisUnitText(AxisUnit unit);  // "A (primary)", "A", "x I min"

struct GradedSet {
    std::string name;
    TrippingCurves curves;  // in the set's own unit
    double scale = 1;       // axis units per set unit
};

// The sets on one axis: every set with a scale (primary amperes), or none
// with one when all share a unit. error says why not otherwise.
struct GradingAxis {
    bool ok = false;
    AxisUnit unit = AxisUnit::PrimaryAmperes;
    std::string error;
};
GradingAxis ResolveAxis(std::vector<GradedSet>& sets, const std::vector<std::optional<double>>& scales);

// A group's stages of a set with their pick-ups on the axis.
std::vector<TripStage> AxisStages(const GradedSet& set, StageGroup group);

// t_up - t_down at current (on the axis); nullopt where either does not trip.
std::optional<double> MarginAt(const GradedSet& downstream, const GradedSet& upstream, StageGroup group,
                               double current);

enum class GradeVerdict {
    Grades,         // downstream first, by at least the margin
    MarginShort,    // downstream first, by less than the margin
    UpstreamFirst,  // upstream trips first (or alone) at some current
    NotCompared,    // one of the two has no stage of the group on
};
std::string GradeVerdictText(GradeVerdict verdict);

struct GradingOptions {
    double margin = 0.3;        // s
    double max_multiple = 20;   // the currents looked at end here x the highest pick-up of the pair
};

struct GradeRow {
    std::size_t downstream = 0;  // indexes into the sets
    std::size_t upstream = 0;
    StageGroup group = StageGroup::Phase;
    GradeVerdict verdict = GradeVerdict::NotCompared;
    std::optional<double> margin;   // the smallest margin where both trip, s
    std::optional<double> current;  // where it is smallest
    // The lowest current at which the upstream relay trips and the
    // downstream one does not, if any.
    std::optional<double> upstream_alone_from;
};

// The pairs (0,1), (1,2), ... each with its phase row, then its earth row.
std::vector<GradeRow> GradeSets(const std::vector<GradedSet>& sets, const GradingOptions& options);

bool AllGrade(const std::vector<GradeRow>& rows);

// Numbers as the table shows them: "0.250" (s), "2048.0" (on the axis),
// with '.' whatever the locale.
std::string FormatMargin(double seconds);
std::string FormatCurrent(double current);

}  // namespace vlk
