#pragma once
// The receive side of a link (CFramehubLink): the blocks that the frame hub
// holds for the link become its pending answers (the blocks at its answer
// address, pending_answer.h), and the link's notification target is told
// of each.
//
// A thread of its own, from Start to Stop, waits on the link's named event
// and fetches the blocks with CDReceiveFrame on a bus connection of its
// own. Once the link has an answer pipe (UsePipe, framequeue/frame_pipe.h)
// it waits on the pipe and a wake-up eventfd instead and reads the blocks
// that the hub pushes; a pipe that ends leaves it on the event.
//
// While the caller waits for its answer (AwaitAnswer) it is the only one
// waiting for this link's blocks: its own thread then reads the pipe, and
// the receive thread keeps off it until the wait ends, so the answer comes
// to the caller without a hand-over between threads. Whose turn it is to
// read the pipe is kept under the pipe lock; a turn changes only between
// messages, the thread's turn ends when it is woken, and it tells the
// target of what it read after its turn.
//
// Locks: the pipe lock (pipe_mutex_) guards the pipe and the read turns;
// the answer slots have their own lock. Both are leaves: neither is held
// while the thread is joined, a block is read or the target is told.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "framequeue/frame_block.h"
#include "linkcore/comm_link.h"
#include "pending_answer.h"
#include "platform/unique_fd.h"

namespace sdbus {
class IConnection;
}

namespace vlk {
class NamedEvent;
}

namespace linkcore {

class CHubProxy;

class CLinkReceiver {
public:
    using Pipe = std::shared_ptr<const vlk::UniqueFd>;

    // The link's client id (it may change while the link is open) and its
    // notification target, both read by the receive side as they are then.
    CLinkReceiver(const std::atomic<std::int32_t>& client_id, const std::atomic<CRpcAnswerTarget*>& target);
    ~CLinkReceiver();
    CLinkReceiver(const CLinkReceiver&) = delete;
    CLinkReceiver& operator=(const CLinkReceiver&) = delete;

    // Starts the thread on the link's event, which must outlive Stop, for
    // the blocks at the answer address. False when no thread starts.
    bool Start(vlk::NamedEvent& event, std::int32_t answer_address);
    bool Running() const { return thread_.joinable(); }
    // Ends and joins the thread and lets the pipe go. On the caller's
    // thread, with no lock held that the receive thread takes.
    void Stop();

    // Whether the receive side can wait on a pipe (it has its wake-up descriptor).
    bool TakesPipes() const { return wake_.get() >= 0; }
    // The blocks come on this pipe from now on; none: on the event again.
    // The thread first fetches what the hub queued before the pipe stood.
    void UsePipe(Pipe pipe);

    // The caller's wait for an answer, up to the deadline (CLOCK_MONOTONIC
    // ns): with a pipe, reads it on the calling thread until an answer is
    // pending (the target told) or the deadline passed; without one returns
    // at once, and the receive thread tells the answer.
    void AwaitAnswer(std::int64_t deadline_ns);

    CPendingAnswer& answers() { return answers_; }

private:
    void Loop();
    // Fetches what the hub holds with CDReceiveFrame.
    void DrainHub(std::unique_ptr<sdbus::IConnection>& connection, std::unique_ptr<CHubProxy>& hub);
    // The receive thread on the pipe, for as long as it is the link's.
    void ReadPipe(const Pipe& pipe);
    // Waits while the caller reads; false once the pipe is no longer the
    // link's or the thread is to stop.
    bool TakeThreadTurn(const Pipe& pipe);
    void EndThreadTurn();
    // Takes every block waiting on the pipe into the answer slots and
    // gives how many were kept; open turns false when the pipe has ended
    // (then it is the link's pipe no more).
    std::size_t ReadWaiting(const Pipe& pipe, bool& open);
    // Tells the notification target when answers were kept.
    void Tell(std::size_t kept);
    // The caller's turn: reads until an answer is pending or the deadline.
    void ReadAsCaller(const Pipe& pipe, std::chrono::steady_clock::time_point deadline);
    Pipe CurrentPipe();
    void Wake();

    const std::atomic<std::int32_t>& client_id_;
    const std::atomic<CRpcAnswerTarget*>& target_;
    std::int32_t answer_address_ = 0;     // set by Start before the thread runs
    vlk::NamedEvent* event_ = nullptr;  // the link's, from Start until Stop

    std::thread thread_;
    std::atomic<bool> stop_{false};
    const vlk::UniqueFd wake_;  // an eventfd: ends the thread's wait on the pipe

    std::mutex pipe_mutex_;                 // the pipe lock: guards the fields below; a leaf
    std::condition_variable turn_changed_;  // a read turn ended or was asked for, the pipe changed, or stop
    Pipe pipe_;
    bool thread_reading_ = false;  // the receive thread waits on the pipe or reads it
    bool caller_reading_ = false;  // the caller waits for its answer and reads the pipe

    CPendingAnswer answers_;  // its own lock
};

}  // namespace linkcore
