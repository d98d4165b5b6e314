#include "framehub/server_worker.h"

#include <filesystem>
#include <system_error>

#include "platform/dbus_activation.h"
#include "thread_priority.h"

namespace framehub {

CServerWorker::CServerWorker(int index, const CServerContext& context) : context_(context), index_(index) {}

CServerWorker::~CServerWorker() = default;

bool CServerWorker::ResolveClsid(CDispatchConnection& asking)
{
    if (resolved_)
        return true;
    const std::string name = GetProgID();
    std::error_code error;
    const bool has_file = std::filesystem::exists(vlk::ActivationDirectory() / (name + ".service"), error);
    if (has_file || asking.IsActivatable(name))
        resolved_ = true;
    return resolved_;
}

void CServerWorker::Ask(std::function<void()> call)
{
    if (!worker_.joinable()) {
        {
            std::lock_guard lock(call_guard_);
            stopping_ = false;
        }
        outbound_.ClearAbort();
        worker_ = std::thread(&CServerWorker::WorkLoop, this);
    }
    {
        std::lock_guard lock(call_guard_);
        calls_.push_back(std::move(call));
        ++asked_;
        // Under the call guard, so that a worker that finds the queue held
        // finds the call as well.
        outbound_.Hold();
    }
    calls_changed_.notify_all();
}

void CServerWorker::Flush()
{
    std::unique_lock lock(call_guard_);
    const std::uint64_t asked = asked_;
    calls_changed_.wait(lock, [&] { return made_ >= asked; });
}

void CServerWorker::Stop()
{
    if (!worker_.joinable())
        return;
    {
        std::lock_guard lock(call_guard_);
        stopping_ = true;
    }
    calls_changed_.notify_all();
    outbound_.Abort();
    worker_.join();
}

void CServerWorker::WorkLoop()
{
    LowerThreadPriority();
    for (;;) {
        std::function<void()> call;
        {
            std::unique_lock lock(call_guard_);
            if (!sending_)
                calls_changed_.wait(lock, [&] { return !calls_.empty() || stopping_; });
            if (!calls_.empty()) {
                call = std::move(calls_.front());
                calls_.pop_front();
            } else if (stopping_) {
                return;
            }
        }
        if (call) {
            call();
            outbound_.Release();
            {
                std::lock_guard lock(call_guard_);
                ++made_;
            }
            calls_changed_.notify_all();
            continue;
        }
        // Woken without a block by a call asked for, or by the end.
        framequeue::FrameBlock block;
        if (outbound_.TakeWaiting(block))
            SendFrame(block);
    }
}

bool CServerWorker::QueueOutbound(std::int32_t client, std::int32_t answer_address, const framequeue::FrameBlock& block)
{
    if (!CarriesFrames())
        return false;
    if (unreachable_) {
        if (!start_asked_.exchange(true)) {
            Ask([this] {
                StartAgain();
                start_asked_ = false;
            });
        }
        return false;
    }
    // A server that takes blocks without waiting gets this one at once when
    // it may go, one hand-over less; else the server worker is told.
    const bool at_once = TakesAtOnce();
    if (!outbound_.Put(client, answer_address, block, !at_once))
        return false;
    if (at_once)
        HandOnReady();
    return true;
}

void CServerWorker::ForgetClient(std::int32_t client)
{
    outbound_.Forget(client);
}

void CServerWorker::AnswerFromServer(std::int32_t address)
{
    const bool at_once = TakesAtOnce();
    if (outbound_.AnswerArrived(address, !at_once) && at_once)
        HandOnReady();
}

void CServerWorker::HandOnReady()
{
    // A block that the pipe did not take (full, or broken this moment) is
    // dropped, as a full queue of the server drops it.
    framequeue::FrameBlock block;
    while (outbound_.TakeReady(block))
        SendAtOnce(block);
}

}  // namespace framehub
