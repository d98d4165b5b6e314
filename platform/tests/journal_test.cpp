// Journal lines: one a kind per interval, the held-back ones counted.
#include "platform/journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Journal, OneLineAKindPerIntervalWithTheHeldBackCounted)
{
    std::vector<std::string> lines;
    vlk::Journal journal("framehub", std::chrono::seconds(10),
                          [&](const std::string& line) { lines.push_back(line); });
    // Report takes the time from its caller, so the test steps through 30 seconds without waiting
    // for them.
    const auto t0 = vlk::Journal::Clock::time_point{} + std::chrono::hours(1);
    journal.Report("send", "SendFrame failed: timed out", t0);
    journal.Report("send", "SendFrame failed: timed out", t0 + std::chrono::seconds(1));
    journal.Report("send", "SendFrame failed: timed out", t0 + std::chrono::seconds(9));
    // Another kind has its own interval: this line prints although "send" is still held back.
    journal.Report("map", "AddMapping failed: no reply", t0 + std::chrono::seconds(9));
    // The "send" line at t0 opened a 10 s interval, and those at 1 s and 9 s were counted, not
    // printed. At exactly 10 s the interval is over, so this one prints with a count of 2. The
    // count then restarts, and the report at 30 s has no suffix.
    journal.Report("send", "SendFrame failed: gone", t0 + std::chrono::seconds(10));
    journal.Report("send", "SendFrame failed: gone", t0 + std::chrono::seconds(30));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "framehub: SendFrame failed: timed out",
                         "framehub: AddMapping failed: no reply",
                         "framehub: SendFrame failed: gone (and 2 more like it since the last line)",
                         "framehub: SendFrame failed: gone",
                     }));
}

}  // namespace
