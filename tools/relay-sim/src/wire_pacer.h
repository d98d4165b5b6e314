#pragma once
// The time bytes take on an RS-232 line, for a line that has none of its own
// (a pseudo-terminal delivers at once). At 8N1 a byte is ten bits on the
// wire: 0.52 ms at 19200 Bd. One pacer stands for one direction of the
// line: a block of bytes starts when the line is free (now, or when the
// block before it is through) and is through one byte time per byte later.
// Each block has one deadline on the monotonic clock, so that oversleeping
// never adds up from block to block.
//
// One thread uses a pacer; it holds no lock.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace relaysim {

class CWirePacer {
public:
    using Clock = std::chrono::steady_clock;

    // baud 0: no time on the wire, every block is through at once.
    explicit CWirePacer(std::uint32_t baud) : baud_(baud) {}

    // The time count bytes take on the wire.
    Clock::duration WireTime(std::size_t count) const;

    // The moment the last of count bytes handed to the line at `now` is
    // through; the line is busy until then.
    Clock::time_point Through(std::size_t count, Clock::time_point now);

    // Hands count bytes to the line now and sleeps until they are through.
    void WaitThrough(std::size_t count);

private:
    std::uint32_t baud_;
    Clock::time_point free_at_{};  // when the last block is through
};

}  // namespace relaysim
