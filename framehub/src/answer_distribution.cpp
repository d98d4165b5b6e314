/*
 * Runs one thread that calls the deliver function whenever the answer queue reports that it is not
 * empty. Start launches the thread, Stop wakes it by aborting the queue and waits a bounded time,
 * and the destructor joins it. ended_, guarded by end_guard_, is how the loop tells Stop that it
 * is over.
 */
#include "framehub/answer_distribution.h"

#include <chrono>

#include "thread_priority.h"

namespace framehub {

namespace {

constexpr std::chrono::milliseconds kStopWait{250};

}  // namespace

CAnswerDistribution::CAnswerDistribution(std::function<void()> deliver) : deliver_(std::move(deliver)) {}

CAnswerDistribution::~CAnswerDistribution()
{
    Stop();
    if (thread_.joinable())
        thread_.join();
}

void CAnswerDistribution::Start()
{
    {
        std::lock_guard lock(end_guard_);
        ended_ = false;
    }
    running_ = true;
    answers_.ClearAbort();
    try {
        thread_ = std::thread(&CAnswerDistribution::Loop, this);
    } catch (...) {
        running_ = false;
        std::lock_guard lock(end_guard_);
        ended_ = true;
        throw;
    }
}

void CAnswerDistribution::Stop()
{
    // The exchange lets one caller through: a second Stop, or one before Start, returns at once.
    if (!thread_.joinable() || !running_.exchange(false))
        return;
    answers_.Abort();
    std::unique_lock lock(end_guard_);
    // Gives up after 250 ms if deliver_ is still busy; the destructor's join then waits for the
    // rest.
    ended_changed_.wait_for(lock, kStopWait, [&] { return ended_; });
}

void CAnswerDistribution::Loop()
{
    LowerThreadPriority();
    while (running_) {
        if (answers_.WaitNotEmpty() && running_)
            deliver_();
    }
    {
        std::lock_guard lock(end_guard_);
        ended_ = true;
    }
    ended_changed_.notify_all();
}

}  // namespace framehub
