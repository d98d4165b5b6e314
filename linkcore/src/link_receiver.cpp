#include "link_receiver.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "framequeue/frame_pipe.h"
#include "hub_proxy.h"
#include "platform/events.h"

namespace linkcore {

namespace {

// Waits for a message on the pipe until the deadline; false when none came.
bool WaitReadable(int pipe, std::chrono::steady_clock::time_point deadline)
{
    pollfd polled{pipe, POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const int ready = ::poll(&polled, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

}  // namespace

CLinkReceiver::CLinkReceiver(const std::atomic<std::int32_t>& client_id,
                             const std::atomic<CRpcAnswerTarget*>& target)
    : client_id_(client_id), target_(target), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

CLinkReceiver::~CLinkReceiver()
{
    Stop();
}

bool CLinkReceiver::Start(vlk::NamedEvent& event, std::int32_t answer_address)
{
    event_ = &event;
    answer_address_ = answer_address;
    stop_.store(false);
    try {
        thread_ = std::thread(&CLinkReceiver::Loop, this);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void CLinkReceiver::Stop()
{
    if (thread_.joinable()) {
        stop_.store(true);
        event_->Set();
        Wake();
        {
            std::lock_guard lock(pipe_mutex_);  // a thread about to wait for its turn sees stop_
        }
        turn_changed_.notify_all();
        thread_.join();
    }
    std::lock_guard lock(pipe_mutex_);
    pipe_.reset();
}

void CLinkReceiver::UsePipe(Pipe pipe)
{
    {
        std::lock_guard lock(pipe_mutex_);
        if (!pipe && !pipe_)
            return;
        pipe_ = std::move(pipe);
    }
    // The receive thread takes the new pipe, on the event or the old pipe.
    turn_changed_.notify_all();
    Wake();
    event_->Set();
}

CLinkReceiver::Pipe CLinkReceiver::CurrentPipe()
{
    std::lock_guard lock(pipe_mutex_);
    return pipe_;
}

void CLinkReceiver::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
}

void CLinkReceiver::Loop()
{
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<CHubProxy> hub;
    while (!stop_.load()) {
        const Pipe pipe = CurrentPipe();
        if (!pipe) {
            event_->Wait();
            if (stop_.load())
                break;
            if (CurrentPipe())
                continue;  // registered with a pipe meanwhile
        }
        // On a new pipe: what the hub queued before it stood.
        DrainHub(connection, hub);
        if (pipe)
            ReadPipe(pipe);
    }
}

void CLinkReceiver::DrainHub(std::unique_ptr<sdbus::IConnection>& connection, std::unique_ptr<CHubProxy>& hub)
{
    try {
        if (!hub) {
            connection = ConnectBounded(kCallTimeout);
            hub = std::make_unique<CHubProxy>(*connection);
        }
        while (!stop_.load()) {
            auto [received, frame] = hub->CDReceiveFrame(client_id_.load());
            if (!received)
                break;
            Tell(answers_.Offer(frame.get<0>(), frame.get<1>(), answer_address_) ? 1 : 0);
        }
    } catch (const sdbus::Error&) {
        // The hub or the bus went away: connect afresh on the next signal.
        hub.reset();
        connection.reset();
    }
}

void CLinkReceiver::ReadPipe(const Pipe& pipe)
{
    while (TakeThreadTurn(pipe)) {
        // Woken: a caller asks for the pipe, the pipe changed, or stop.
        const auto waited = framepipe::WaitForPipe(pipe->get(), wake_.get());
        bool open = waited != framepipe::WaitResult::Failed;
        const std::size_t kept = waited == framepipe::WaitResult::Readable ? ReadWaiting(pipe, open) : 0;
        EndThreadTurn();
        // Told after the turn: a caller that waits meanwhile finds the
        // answer pending, and reads on while the target is told.
        Tell(kept);
        if (!open)
            return;
    }
}

bool CLinkReceiver::TakeThreadTurn(const Pipe& pipe)
{
    std::unique_lock lock(pipe_mutex_);
    turn_changed_.wait(lock, [&] { return stop_.load() || pipe_ != pipe || !caller_reading_; });
    if (stop_.load() || pipe_ != pipe)
        return false;
    thread_reading_ = true;
    return true;
}

void CLinkReceiver::EndThreadTurn()
{
    {
        std::lock_guard lock(pipe_mutex_);
        thread_reading_ = false;
    }
    turn_changed_.notify_all();
}

std::size_t CLinkReceiver::ReadWaiting(const Pipe& pipe, bool& open)
{
    std::size_t kept = 0;
    for (;;) {
        framequeue::FrameBlock block;
        switch (framepipe::Receive(pipe->get(), block)) {
        case framepipe::ReceiveResult::Block:
            kept += answers_.Offer(framequeue::kFrameTypeWord, block.ToBytes(), answer_address_) ? 1 : 0;
            break;
        case framepipe::ReceiveResult::Malformed:
            break;
        case framepipe::ReceiveResult::Nothing:
            return kept;
        case framepipe::ReceiveResult::Ended: {
            std::lock_guard lock(pipe_mutex_);
            if (pipe_ == pipe)
                pipe_.reset();
            open = false;
            return kept;
        }
        }
    }
}

void CLinkReceiver::Tell(std::size_t kept)
{
    if (kept == 0)
        return;
    if (CRpcAnswerTarget* target = target_.load())
        target->AnswerArrived();
}

void CLinkReceiver::AwaitAnswer(std::int64_t deadline_ns)
{
    const std::chrono::steady_clock::time_point deadline{std::chrono::nanoseconds(deadline_ns)};
    Pipe pipe;
    {
        std::unique_lock lock(pipe_mutex_);
        if (!pipe_ || caller_reading_)
            return;
        pipe = pipe_;
        caller_reading_ = true;
        // The thread gives up its turn when woken; what it read meanwhile
        // is pending, and the wait below ends at once.
        if (thread_reading_)
            Wake();
        if (!turn_changed_.wait_until(lock, deadline, [&] { return !thread_reading_ || stop_.load(); }))
            pipe.reset();  // it did not give way in time: the event and the thread serve
    }
    if (pipe)
        ReadAsCaller(pipe, deadline);
    {
        std::lock_guard lock(pipe_mutex_);
        caller_reading_ = false;
    }
    turn_changed_.notify_all();
}

void CLinkReceiver::ReadAsCaller(const Pipe& pipe, std::chrono::steady_clock::time_point deadline)
{
    bool open = true;
    while (open && !answers_.HasPending() && !stop_.load() && WaitReadable(pipe->get(), deadline))
        Tell(ReadWaiting(pipe, open));
}

}  // namespace linkcore
