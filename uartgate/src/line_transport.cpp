#include "uartgate/line_transport.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace uartgate {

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
    using namespace std::chrono;
    pollfd cancel{cancel_fd, POLLIN, 0};
    const auto deadline = steady_clock::now() + time;
    for (;;) {
        const auto left = ceil<milliseconds>(deadline - steady_clock::now());
        const int ready = poll(&cancel, 1, static_cast<int>(std::max<milliseconds::rep>(left.count(), 0)));
        if (ready > 0)
            return false;
        if (ready == 0 && left.count() <= 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return true;
    }
}

}  // namespace uartgate
