#include "wire_pacer.h"

#include <algorithm>
#include <thread>

namespace relaysim {

namespace {

constexpr std::uint64_t kBitsPerByte = 10;  // start bit, eight data bits, stop bit
constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;

}  // namespace

CWirePacer::Clock::duration CWirePacer::WireTime(std::size_t count) const
{
    if (baud_ == 0)
        return Clock::duration::zero();
    // In one step from the byte count, so that no rounding adds up.
    const std::uint64_t nanos = count * kBitsPerByte * kNanosPerSecond / baud_;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanos));
}

CWirePacer::Clock::time_point CWirePacer::Through(std::size_t count, Clock::time_point now)
{
    free_at_ = std::max(now, free_at_) + WireTime(count);
    return free_at_;
}

void CWirePacer::WaitThrough(std::size_t count)
{
    if (baud_ == 0)
        return;
    // The steady clock is the monotonic one; the sleep ends at the deadline or later.
    std::this_thread::sleep_until(Through(count, Clock::now()));
}

}  // namespace relaysim
