#pragma once
// Timings of repeated runs and their summary: median, percentiles by the
// nearest-rank rule, and the extremes.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

struct Summary {
    std::size_t count = 0;
    double min = 0;
    double median = 0;
    double p90 = 0;
    double p99 = 0;
    double max = 0;
    double mean = 0;
};

// Summary of samples (any unit; the summary keeps it). All zero when empty.
Summary Summarise(std::vector<double> samples);

// Milliseconds from start to now.
double ElapsedMs(Clock::time_point start);

// "  name   median   p90   p99   min   max" rows of one table, unit given.
std::string SummaryHeader(const std::string& unit);
std::string SummaryRow(const std::string& name, const Summary& s);

// One line of the goals: a figure, its bound and whether it was met.
struct Goal {
    std::string what;
    double figure = 0;
    bool at_most = true;  // the figure must not exceed the bound; else it must reach it
    double bound = 0;
};

// "Goals" and one line for each: figure, goal, "met" or "MISSED".
void PrintGoals(const std::vector<Goal>& goals);

}  // namespace bench
