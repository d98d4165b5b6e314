// In-process events on a condition variable.
#include "platform/events.h"

namespace vlk {

Event::Event(Mode mode, bool initially_set) : mode_(mode), set_(initially_set) {}

void Event::Set()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
    }
    // An auto-reset event lets one waiter through per signal, so waking more would be pointless.
    if (mode_ == Mode::AutoReset)
        cond_.notify_one();
    else
        cond_.notify_all();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

void Event::Wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition covers spurious wakeups and a Set that came before the wait.
    cond_.wait(lock, [this] { return set_; });
    if (mode_ == Mode::AutoReset)
        set_ = false;
}

bool Event::WaitFor(std::chrono::milliseconds timeout)
{
    // A steady clock keeps the timeout unaffected by changes to the system time.
    return WaitUntil(std::chrono::steady_clock::now() + timeout);
}

bool Event::WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // False only if set_ is still false once the deadline has passed.
    if (!cond_.wait_until(lock, deadline, [this] { return set_; }))
        return false;
    if (mode_ == Mode::AutoReset)
        set_ = false;
    return true;
}

}  // namespace vlk
