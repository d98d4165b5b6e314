#include "uartgate/line_transport.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace uartgate {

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
