#include "model/grading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <array>
#include <limits>

namespace vlk {
namespace {

// Margins are sums of table times with 0.01 s steps; a margin within this of
// the chosen one is that margin (0.7 - 0.4 is 0.29999999999999993).
constexpr double kMarginTolerance = 1e-6;
// Log-spaced currents the margin is looked at between the breakpoints.
constexpr int kSamples = 2000;
// An inverse curve has no time at its pick-up; it is looked at just above.
constexpr double kAbovePickup = 1.0 + 1e-9;

// Fixed decimals, always with a '.'.
std::string Fixed(double value, int decimals)
{
    std::array<char, 64> buffer;
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

std::optional<double> ParseNumber(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double LowestPickup(const std::vector<TripStage>& stages)
{
    double lowest = std::numeric_limits<double>::infinity();
    for (const TripStage& s : stages)
        lowest = std::min(lowest, s.pickup);
    return lowest;
}

double HighestPickup(const std::vector<TripStage>& stages)
{
    double highest = 0;
    for (const TripStage& s : stages)
        highest = std::max(highest, s.pickup);
    return highest;
}

// The margin of a pair at every current, with the stages already on the axis.
struct PairCurves {
    std::vector<TripStage> down;
    std::vector<TripStage> up;

    std::optional<double> Margin(double current) const
    {
        const auto t_down = TripTime(down, current);
        const auto t_up = TripTime(up, current);
        if (!t_down || !t_up)
            return std::nullopt;
        return *t_up - *t_down;
    }
};

struct Smallest {
    std::optional<double> margin;
    std::optional<double> current;

    void Take(const PairCurves& pair, double current)
    {
        const auto m = pair.Margin(current);
        if (m && (!margin || *m < *margin)) {
            margin = m;
            this->current = current;
        }
    }
};

// Between two samples the margin is smooth (no pick-up lies inside): a
// golden-section search on the log axis finds its smallest value there.
void Refine(const PairCurves& pair, double low, double high, Smallest& smallest)
{
    constexpr double kGolden = 0.6180339887498949;
    double a = std::log(low), b = std::log(high);
    for (int i = 0; i < 60; ++i) {
        const double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
        const auto mc = pair.Margin(std::exp(c)), md = pair.Margin(std::exp(d));
        if (!mc || !md)
            return;
        if (*mc < *md)
            b = d;
        else
            a = c;
    }
    smallest.Take(pair, std::exp((a + b) / 2));
}

// The smallest margin between low and high: at every pick-up (where the
// margin jumps), at log-spaced samples between, refined around the smallest.
Smallest SmallestMargin(const PairCurves& pair, double low, double high)
{
    Smallest smallest;
    std::vector<double> currents;
    for (const auto* stages : {&pair.down, &pair.up})
        for (const TripStage& s : *stages)
            if (s.pickup >= low && s.pickup <= high) {
                currents.push_back(s.pickup);
                currents.push_back(s.pickup * kAbovePickup);
            }
    const double step = std::log(high / low) / (kSamples - 1);
    for (int i = 0; i < kSamples; ++i)
        currents.push_back(low * std::exp(step * i) * (i == 0 ? kAbovePickup : 1.0));
    std::sort(currents.begin(), currents.end());
    for (double current : currents)
        smallest.Take(pair, current);
    if (!smallest.current)
        return smallest;
    const auto at = std::lower_bound(currents.begin(), currents.end(), *smallest.current);
    if (at != currents.begin() && at + 1 != currents.end())
        Refine(pair, *(at - 1), *(at + 1), smallest);
    return smallest;
}

GradeRow GradePair(const std::vector<GradedSet>& sets, std::size_t index, StageGroup group,
                   const GradingOptions& options)
{
    GradeRow row;
    row.downstream = index;
    row.upstream = index + 1;
    row.group = group;
    const PairCurves pair{AxisStages(sets[index], group), AxisStages(sets[index + 1], group)};
    if (pair.up.empty())
        return row;
    const double up_low = LowestPickup(pair.up);
    const double down_low = pair.down.empty() ? std::numeric_limits<double>::infinity() : LowestPickup(pair.down);
    if (up_low < down_low)
        row.upstream_alone_from = up_low;
    if (pair.down.empty()) {
        row.verdict = GradeVerdict::UpstreamFirst;
        return row;
    }
    const double low = std::max(up_low, down_low);
    const double high = options.max_multiple * std::max(HighestPickup(pair.up), HighestPickup(pair.down));
    if (high > low) {
        const Smallest smallest = SmallestMargin(pair, low, high);
        row.margin = smallest.margin;
        row.current = smallest.current;
    }
    if (row.upstream_alone_from || (row.margin && *row.margin <= 0))
        row.verdict = GradeVerdict::UpstreamFirst;
    else if (row.margin && *row.margin < options.margin - kMarginTolerance)
        row.verdict = GradeVerdict::MarginShort;
    else
        row.verdict = GradeVerdict::Grades;
    return row;
}

}  // namespace

ScaleParse ParseCurrentScale(std::string_view text, double& scale)
{
    const std::size_t slash = text.find('/');
    const auto primary = ParseNumber(text.substr(0, slash));
    const auto secondary = slash == std::string_view::npos ? std::optional<double>(1.0)
                                                           : ParseNumber(text.substr(slash + 1));
    if (!primary || !secondary)
        return ScaleParse::NotANumber;
    if (*primary <= 0 || *secondary <= 0)
        return ScaleParse::NotPositive;
    const double value = *primary / *secondary;
    if (!(value >= kMinCurrentScale && value <= kMaxCurrentScale))
        return ScaleParse::OutOfRange;
    scale = value;
    return ScaleParse::Ok;
}

std::string ScaleParseText(ScaleParse result, std::string_view text)
{
    const std::string quoted = "'" + std::string(text) + "'";
    switch (result) {
    case ScaleParse::Ok:
        return {};
    case ScaleParse::NotANumber:
        return quoted + " is no ratio (write PRIMARY/SECONDARY, such as 400/1, or PRIMARY)";
    case ScaleParse::NotPositive:
        return "the ratio " + quoted + " must be above 0 on both sides";
    case ScaleParse::OutOfRange:
        return "the ratio " + quoted + " lies outside 0.01 to 100000 primary amperes per unit";
    }
    return {};
}

std::string AxisUnitText(AxisUnit unit)
{
    switch (unit) {
    case AxisUnit::PrimaryAmperes:
        return "A (primary)";
    case AxisUnit::RelayAmperes:
        return "A";
    case AxisUnit::Multiples:
        return "x I min";
    }
    return {};
}

GradingAxis ResolveAxis(std::vector<GradedSet>& sets, const std::vector<std::optional<double>>& scales)
{
    GradingAxis axis;
    const auto given = std::count_if(scales.begin(), scales.end(), [](const auto& s) { return s.has_value(); });
    if (given == static_cast<std::ptrdiff_t>(sets.size()) && scales.size() == sets.size()) {
        for (std::size_t i = 0; i < sets.size(); ++i)
            sets[i].scale = *scales[i];
        axis.ok = true;
        axis.unit = AxisUnit::PrimaryAmperes;
        return axis;
    }
    const auto relative = std::count_if(sets.begin(), sets.end(), [](const auto& s) { return s.curves.relative; });
    const bool one_unit = relative == 0 || relative == static_cast<std::ptrdiff_t>(sets.size());
    if (given == 0 && one_unit) {
        for (GradedSet& set : sets)
            set.scale = 1;
        axis.ok = true;
        axis.unit = relative == 0 ? AxisUnit::RelayAmperes : AxisUnit::Multiples;
        return axis;
    }
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (i >= scales.size() || !scales[i]) {
            axis.error = one_unit
                             ? "the set '" + sets[i].name + "' has no ratio: give a ratio for every set or for none"
                             : "the set '" + sets[i].name +
                                   "' needs a ratio: the sets' currents are in different units (amperes and "
                                   "multiples of I min)";
            return axis;
        }
    }
    return axis;
}

std::vector<TripStage> AxisStages(const GradedSet& set, StageGroup group)
{
    std::vector<TripStage> stages = group == StageGroup::Phase ? set.curves.phase : set.curves.earth;
    for (TripStage& s : stages)
        s.pickup *= set.scale;
    return stages;
}

std::optional<double> MarginAt(const GradedSet& downstream, const GradedSet& upstream, StageGroup group,
                               double current)
{
    return PairCurves{AxisStages(downstream, group), AxisStages(upstream, group)}.Margin(current);
}

std::string GradeVerdictText(GradeVerdict verdict)
{
    switch (verdict) {
    case GradeVerdict::Grades:
        return "grades";
    case GradeVerdict::MarginShort:
        return "margin too small";
    case GradeVerdict::UpstreamFirst:
        return "upstream trips first";
    case GradeVerdict::NotCompared:
        return "not compared";
    }
    return {};
}

std::vector<GradeRow> GradeSets(const std::vector<GradedSet>& sets, const GradingOptions& options)
{
    std::vector<GradeRow> rows;
    for (std::size_t i = 0; i + 1 < sets.size(); ++i)
        for (StageGroup group : {StageGroup::Phase, StageGroup::Earth})
            rows.push_back(GradePair(sets, i, group, options));
    return rows;
}

bool AllGrade(const std::vector<GradeRow>& rows)
{
    return std::all_of(rows.begin(), rows.end(), [](const GradeRow& r) {
        return r.verdict == GradeVerdict::Grades || r.verdict == GradeVerdict::NotCompared;
    });
}

std::string FormatMargin(double seconds) { return Fixed(seconds, 3); }

std::string FormatCurrent(double current) { return Fixed(current, 1); }

}  // namespace vlk
