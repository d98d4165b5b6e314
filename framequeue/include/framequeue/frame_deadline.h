#pragma once
// The deadline of a request block: the moment on the machine's monotonic
// clock (CLOCK_MONOTONIC, the same in every process) at which its caller
// gives up waiting for the answer. After it the block is never sent: the
// frame hub and the serial line server drop it wherever it waits.
//
// It rides in the last 16 of the block's 1024 data bytes, behind the
// payload: an 8-byte mark, then the deadline in nanoseconds (i64,
// little-endian). The line carries only the payload, so the relay never
// sees it, and the block keeps its 1032 bytes on every path (frame pipes
// and the automation calls alike). A block without the mark, or whose
// payload reaches into those bytes, has no deadline, as every block of
// another caller had before.

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>

#include "framequeue/frame_block.h"

namespace framedeadline {

inline constexpr std::size_t kStampSize = 16;
inline constexpr std::size_t kStampOffset = framequeue::kFrameDataSize - kStampSize;
inline constexpr std::uint8_t kMark[8] = {'V', 'L', 'K', 'D', 'U', 'E', 1, 0};

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC on Linux

// The monotonic clock's reading in nanoseconds.
inline std::int64_t NowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

inline Clock::time_point FromNs(std::int64_t ns)
{
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}

// Writes the deadline behind the payload; false (block untouched) when the
// payload leaves no room for it.
inline bool Stamp(framequeue::FrameBlock& block, std::int64_t deadline_ns)
{
    if (block.length > kStampOffset)
        return false;
    std::uint8_t* stamp = block.data.data() + kStampOffset;
    std::memcpy(stamp, kMark, sizeof kMark);
    std::memcpy(stamp + sizeof kMark, &deadline_ns, sizeof deadline_ns);
    return true;
}

// The block's deadline, or none.
inline std::optional<std::int64_t> Read(const framequeue::FrameBlock& block)
{
    if (block.length > kStampOffset)
        return std::nullopt;
    const std::uint8_t* stamp = block.data.data() + kStampOffset;
    if (std::memcmp(stamp, kMark, sizeof kMark) != 0)
        return std::nullopt;
    std::int64_t deadline_ns = 0;
    std::memcpy(&deadline_ns, stamp + sizeof kMark, sizeof deadline_ns);
    return deadline_ns;
}

}  // namespace framedeadline
