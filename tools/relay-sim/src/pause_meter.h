#pragma once
// What the relay saw of the line's timing: the gap between the preamble
// (zero bytes) and the frame's start byte that follows it. Bytes arrive in
// reads, each read with the moment it came; a start byte in the same read
// as the zero before it had no gap at all.
//
// One thread uses a meter; it holds no lock.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace relaysim {

class CPauseMeter {
public:
    using Clock = std::chrono::steady_clock;

    // The bytes of one read; the gap of each preamble-to-frame change in
    // them, in order, through report.
    template <typename Report>
    void Feed(std::span<const std::uint8_t> bytes, Clock::time_point arrived, Report report)
    {
        for (const std::uint8_t byte : bytes) {
            if (byte == kStart && last_ == 0 && last_zero_at_)
                report(arrived - *last_zero_at_);
            if (byte == 0)
                last_zero_at_ = arrived;
            last_ = byte;
        }
    }

private:
    static constexpr std::uint8_t kStart = 0x6A;
    std::optional<std::uint8_t> last_;
    std::optional<Clock::time_point> last_zero_at_;
};

}  // namespace relaysim
