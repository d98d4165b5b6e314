#pragma once
// What the serial line server's line runs on: a local serial device
// (CSerialPort) or a serial port on the network (CNetPort). The receive
// thread reads while the sender thread writes; any thread may Close, which
// wakes every waiting reader and writer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace uartgate {

class CLineTransport {
public:
    enum class ReadResult { Data, Cancelled, HungUp };

    virtual ~CLineTransport() = default;

    // Waits for bytes of the line and reads at most buffer.size() of them.
    // HungUp when the line went away, Cancelled once it is closed.
    virtual ReadResult Read(std::span<std::uint8_t> buffer, std::size_t& count) = 0;
    // Writes all bytes; false on an error, a hang-up, or when the line is
    // closed meanwhile.
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    // Waits (bounded) until what was written has left this machine.
    virtual void WaitSent(std::size_t count) = 0;
    // Waits for the time; false when the line was closed meanwhile.
    virtual bool Pause(std::chrono::milliseconds time) = 0;
    // Idempotent.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Why the line went away, for the user ("tcp://host:4001: connection
    // reset by peer"); empty when nothing is known.
    virtual std::string HangUpCause() const { return {}; }

protected:
    CLineTransport() = default;
};

// Waits up to timeout_ms (-1: no limit) for events on fd or until cancel_fd
// (an eventfd) is readable; false when it is or poll fails, else true with
// fd's events in revents (none: the time passed).
bool WaitForEvents(int fd, short events, int cancel_fd, int timeout_ms, short& revents);

// Waits for the time or until cancel_fd (an eventfd) is readable; false
// when it is (the line was closed). The wait lasts at least time and ends
// at its deadline on the monotonic clock as closely as the calling
// thread's timer slack allows (UseFineTimerSlack). A close ends it at once,
// or in its last millisecond when that millisecond is over.
bool WaitUnlessCancelled(int cancel_fd, std::chrono::microseconds time);

// Gives the calling thread a timer slack of 1 µs in place of the default
// 50 µs, once per thread: for the threads that write frames, whose pause
// before each frame is on every exchange's path. Other threads keep the
// default, which lets the kernel bundle their wake-ups.
void UseFineTimerSlack();

}  // namespace uartgate
