// Bounded waiting for a condition.
#include "testsupport/testsupport.h"

#include <thread>

namespace testsupport {

// Tests the predicate before the clock, so it runs at least once even with a zero bound. The wait
// can overrun by one sleep and one predicate call.
bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (predicate())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace testsupport
