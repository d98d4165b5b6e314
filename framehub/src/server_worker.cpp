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

bool CServerWorker::QueueOutbound(const FrameBlock& block)
{
    // The worker's thread object is touched only under the hub lock (the
    // main thread, or the reader of the clients' request pipes, holds it
    // here), so no proxy lock is needed; taking it would make the client's
    // call wait for a send in progress.
    if (!send_thread_.joinable() && !Resume())
        return false;
    // Nothing waits for the send worker: a server that takes blocks without
    // waiting gets this one at once, one hand-over less.
    if (outbound_.Count() == 0 && SendAtOnce(block))
        return true;
    return outbound_.Put(block);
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
