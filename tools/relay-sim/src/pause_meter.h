#pragma once
// What the relay saw of the line's timing: the gap between the preamble
// (zero bytes) and the frame's start pair that follows it (0x6A 0x6A: inside
// a frame every 0x6A is followed by a stuffing byte, so the pair only ever
// starts a frame). Bytes arrive in reads, each read with the moment it
// came; a start byte in the same read as the zero before it had no gap.
//
// One thread uses a meter; it holds no lock.

#include <chrono>
#include <cstdint>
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
            if (pending_ && byte == kStart)
                report(pending_gap_);
            pending_ = byte == kStart && after_zero_;
            if (pending_)
                pending_gap_ = arrived - last_zero_at_;
            after_zero_ = byte == 0;
            if (after_zero_)
                last_zero_at_ = arrived;
        }
    }

private:
    static constexpr std::uint8_t kStart = 0x6A;
    bool after_zero_ = false;  // the byte before was a zero
    Clock::time_point last_zero_at_{};
    bool pending_ = false;  // after a zero and one start byte, with the gap between them
    Clock::duration pending_gap_{};
};

}  // namespace relaysim
