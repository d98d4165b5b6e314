#pragma once
// The hub's answer queue and its distribution thread: answers that a
// receive worker could not hand out itself (the hub lock was taken) wait
// here, and the thread hands them out as soon as it gets the hub lock. It
// is woken only for such an answer.
//
// Threads: receive workers put answers; the distribution thread runs the
// core's delivery, which takes the hub lock and takes the answers out; the
// main thread starts and stops it. The queue has its own guard; the end
// guard guards only `ended_` and is a leaf.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "framequeue/frame_queue.h"

namespace framehub {

class CAnswerDistribution {
public:
    // deliver hands out every answer waiting here; it takes the hub lock itself.
    explicit CAnswerDistribution(std::function<void()> deliver);
    // Ends the thread if it still runs and waits for it.
    ~CAnswerDistribution();
    CAnswerDistribution(const CAnswerDistribution&) = delete;
    CAnswerDistribution& operator=(const CAnswerDistribution&) = delete;

    // Starts the thread; throws std::system_error when it cannot.
    void Start();
    // Ends the thread's loop, waiting for that only briefly: the thread may
    // wait for the hub lock that the caller's thread holds. The destructor
    // joins it.
    void Stop();

    // Queues the answer and wakes the thread; false when the queue is full.
    bool Put(const framequeue::TaggedAnswer& answer) { return answers_.Put(answer); }
    // The oldest waiting answer, without waiting. Hub lock held.
    bool Take(framequeue::TaggedAnswer& out) { return answers_.Take(out); }

private:
    void Loop();

    const std::function<void()> deliver_;
    framequeue::CFrameQueue<framequeue::TaggedAnswer> answers_;  // its own guard
    std::atomic<bool> running_{false};
    std::mutex end_guard_;  // the end guard, see above
    std::condition_variable ended_changed_;
    bool ended_ = true;
    std::thread thread_;  // started and joined by the main thread
};

}  // namespace framehub
