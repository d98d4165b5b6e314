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

bool CServerWorker::QueueOutbound(std::int32_t client, std::int32_t answer_address, const FrameBlock& block)
{
    // The worker's thread object is touched only under the hub lock (the
    // main thread, or the reader of the clients' request pipes, holds it
    // here), so no proxy lock is needed; taking it would make the client's
    // call wait for a send in progress.
    if (!send_thread_.joinable() && !Resume())
        return false;
    // A server that takes blocks without waiting gets this one at once when
    // it may go, one hand-over less; else the send worker is told.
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
    FrameBlock block;
    while (outbound_.TakeReady(block))
        SendAtOnce(block);
}

void CServerWorker::StartSendWorker()
{
    if (send_thread_.joinable())
        return;
    stop_ = false;
    outbound_.ClearAbort();
    send_thread_ = std::thread(&CServerWorker::SendLoop, this);
}

void CServerWorker::StopSendWorker()
{
    if (!send_thread_.joinable())
        return;
    stop_ = true;
    outbound_.Abort();
    send_thread_.join();
    stop_ = false;
}

void CServerWorker::SendLoop()
{
    LowerThreadPriority();
    while (!stop_) {
        FrameBlock block;
        if (!outbound_.TakeWaiting(block) || stop_)
            continue;
        std::lock_guard lock(lock_);
        if (!stop_)
            SendFrame(block);
    }
}

}  // namespace framehub
