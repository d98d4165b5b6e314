/*
 * Reduces a set of timings to a summary and prints tables of summaries and goals. Summarise sorts
 * once, and the extremes, median and NearestRank all read from that order.
 */
#include "stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace bench {

namespace {

// The smallest sample with at least fraction of all samples at or below it.
double NearestRank(const std::vector<double>& sorted, double fraction)
{
    // With 10 samples, 0.90 gives rank 9, index 8, and 0.99 rounds 9.9 up to rank 10, the maximum.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    // Needs at least one sample, since the clamp's bounds would cross at size 0; Summarise returns
    // early for that case.
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

// Takes the samples by value, so sorting leaves the caller's vector in its order of measurement.
Summary Summarise(std::vector<double> samples)
{
    Summary s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    s.count = n;
    s.min = samples.front();
    s.max = samples.back();
    // Eleven samples take index 5; ten average indexes 4 and 5.
    s.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.p90 = NearestRank(samples, 0.90);
    s.p99 = NearestRank(samples, 0.99);
    s.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(n);
    return s;
}

double ElapsedMs(Clock::time_point start)
{
    return Millis(Clock::now() - start).count();
}

std::string SummaryHeader(const std::string& unit)
{
    char line[160];
    // The widths match those in SummaryRow and keep the columns aligned; a name over 32 characters
    // pushes its row's figures right.
    std::snprintf(line, sizeof line, "  %-32s %9s %9s %9s %9s %9s %6s   (%s)", "", "median", "p90", "p99", "min",
                  "max", "n", unit.c_str());
    return line;
}

std::string SummaryRow(const std::string& name, const Summary& s)
{
    char line[160];
    std::snprintf(line, sizeof line, "  %-32s %9.3f %9.3f %9.3f %9.3f %9.3f %6zu", name.c_str(), s.median, s.p90,
                  s.p99, s.min, s.max, s.count);
    return line;
}

void PrintGoals(const std::vector<Goal>& goals)
{
    std::printf("\nGoals\n  %-46s %10s   %s\n", "", "figure", "goal");
    for (const Goal& g : goals) {
        // A figure equal to its bound counts as met in both directions.
        const bool met = g.at_most ? g.figure <= g.bound : g.figure >= g.bound;
        std::printf("  %-46s %10.4g   %s %-8.4g %s\n", g.what.c_str(), g.figure, g.at_most ? "<=" : ">=", g.bound,
                    met ? "met" : "MISSED");
    }
}

}  // namespace bench
