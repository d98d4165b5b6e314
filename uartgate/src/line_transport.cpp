#include "uartgate/line_transport.h"

#include <poll.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cstdint>

namespace uartgate {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// The timer slack of a thread that writes frames (the kernel's default is 50 µs).
constexpr unsigned long kFineTimerSlackNs = 1'000;
// The end of a pause is slept to its deadline, not polled: poll's own
// slack is a thousandth of the time left, whatever the thread's slack.
constexpr std::int64_t kFinalStretchNs = 1'000'000;

std::int64_t NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kNsPerSecond + now.tv_nsec;
}

timespec ToTimespec(std::int64_t ns)
{
    return {static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
}

bool IsReadable(int fd, const timespec* timeout)
{
    pollfd polled{fd, POLLIN, 0};
    for (;;) {
        const int ready = ppoll(&polled, 1, timeout, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

}  // namespace

bool WaitForEvents(int fd, short events, int cancel_fd, int timeout_ms, short& revents)
{
    pollfd fds[2] = {{fd, events, 0}, {cancel_fd, POLLIN, 0}};
    for (;;) {
        const int ready = poll(fds, 2, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || fds[1].revents != 0)
            return false;
        revents = fds[0].revents;
        return true;
    }
}

bool WaitUnlessCancelled(int cancel_fd, std::chrono::microseconds time)
{
    const std::int64_t deadline = NowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(time).count();
    // Until the last millisecond: poll the cancel event with a nanosecond
    // time-out, so that a close ends the wait at once.
    for (std::int64_t left = deadline - kFinalStretchNs - NowNs(); left > 0;
         left = deadline - kFinalStretchNs - NowNs()) {
        const timespec timeout = ToTimespec(left);
        if (IsReadable(cancel_fd, &timeout))
            return false;
    }
    // The rest: asleep until the deadline itself, on the same clock; a close
    // meanwhile is seen when it ends, at most that millisecond later.
    const timespec until = ToTimespec(deadline);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    const timespec at_once{};
    return !IsReadable(cancel_fd, &at_once);
}

void UseFineTimerSlack()
{
    thread_local const bool set = prctl(PR_SET_TIMERSLACK, kFineTimerSlackNs) == 0;
    (void)set;  // without it the thread keeps the default slack: pauses end up to 50 µs late
}

}  // namespace uartgate
