#pragma once
// What the load programs tell the load test: one line per link from each
// client process, and the line server's counts per request address.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace load {

// The trip record the line server answers and every client expects.
inline constexpr std::uint8_t kTripRecord[10] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};

// The result code of Transmit when the hub refused the frame.
inline constexpr std::uint32_t kFrameRefused = 19;

struct LinkReport {
    std::int32_t request_address = 0;
    unsigned long long sent = 0;       // Transmit accepted by the hub
    unsigned long long refused = 0;    // Transmit answered kFrameRefused
    unsigned long long other = 0;      // Transmit failed otherwise
    unsigned long long answered = 0;   // the right answer to the request came
    unsigned long long timed_out = 0;  // no answer to the request within the wait
    unsigned long long stale = 0;      // an answer to an earlier request came meanwhile
    unsigned long long wrong = 0;      // an answer with the request's number but the wrong content
};

inline std::string FormatLinkReport(const LinkReport& r)
{
    char line[256];
    std::snprintf(line, sizeof line, "link %d %llu %llu %llu %llu %llu %llu %llu", r.request_address, r.sent,
                  r.refused, r.other, r.answered, r.timed_out, r.stale, r.wrong);
    return line;
}

inline std::optional<LinkReport> ParseLinkReport(const std::string& line)
{
    LinkReport r;
    if (std::sscanf(line.c_str(), "link %d %llu %llu %llu %llu %llu %llu %llu", &r.request_address, &r.sent,
                    &r.refused, &r.other, &r.answered, &r.timed_out, &r.stale, &r.wrong) != 8)
        return std::nullopt;
    return r;
}

// The line server's counts, asked for over the bus.
inline constexpr const char* kStatsPath = "/LoadStats";
inline constexpr const char* kStatsInterface = "org.vlk.LoadTest";
inline constexpr const char* kStatsMethod = "Counts";

}  // namespace load
