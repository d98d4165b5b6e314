#pragma once
// The base of every entry of the server table: its index and kind, whether
// its name is registered, and the send worker with its outbound queue.
//
// Threads: the main thread calls every public operation, always under the
// hub lock (QueueOutbound also comes from the reader of the clients'
// request pipes, with the hub lock held); the send worker
// takes blocks from the outbound queue and hands each to SendFrame while it
// holds the proxy lock. Lock order: hub, client, proxy lock, queue guard.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "framehub/dispatch_connection.h"
#include "framehub/server_context.h"
#include "framehub/server_kinds.h"
#include "framequeue/frame_queue.h"

namespace framehub {

class CServerWorker {
public:
    CServerWorker(int index, const CServerContext& context);
    virtual ~CServerWorker();
    CServerWorker(const CServerWorker&) = delete;
    CServerWorker& operator=(const CServerWorker&) = delete;

    int index() const { return index_; }
    const ServerKind& kind() const { return kServerKinds[static_cast<std::size_t>(index_)]; }
    std::string GetProgID() const { return kind().prog_id; }

    // True when the server's name is registered: an activation file for it
    // exists or the bus can start it (asked through `asking`). Once true,
    // it stays true.
    virtual bool ResolveClsid(CDispatchConnection& asking);
    bool Resolved() const { return resolved_; }

    // Ends the workers; queued blocks stay for a later start.
    virtual void Stop() = 0;
    // The server's bus name lost its owner: the server and everything it
    // knew of the hub are gone. Main thread.
    virtual void ServerLost() {}
    virtual void AddMapping(const CMappingEntry& entry) = 0;
    virtual void RemMapping(std::int32_t request, std::int32_t answer) = 0;

    // Queues a block for the send worker; false when no send worker runs
    // (and none could be started again after the server was lost) or the
    // outbound queue is full.
    bool QueueOutbound(const FrameBlock& block);

protected:
    // Starts the workers again after the server was lost and tells the new
    // server what the lost one knew; true when a send worker runs then.
    // Main thread, proxy lock not held.
    virtual bool Resume() { return false; }

    // Sends one block; runs on the send worker with the proxy lock held.
    virtual void SendFrame(const FrameBlock& block) = 0;
    // Hands the block over without waiting and without the proxy lock,
    // where the server takes it so (its frame pipe); false otherwise, and
    // the send worker sends it. Hub lock held.
    virtual bool SendAtOnce(const FrameBlock& /*block*/) { return false; }

    // Caller holds the proxy lock.
    void StartSendWorker();
    // Caller must not hold the proxy lock: the worker takes it around each send.
    void StopSendWorker();

    const CServerContext& context_;

    // The proxy lock: guards the mapping state and the connections of the
    // derived proxies. Recursive: the main thread takes it again in nested
    // calls. Taken after the hub lock and a client lock, before a queue guard.
    std::recursive_mutex lock_;

private:
    void SendLoop();

    const int index_;
    std::atomic<bool> resolved_{false};
    std::atomic<bool> stop_{false};
    // Started and joined by the main thread only.
    std::thread send_thread_;
    CFrameQueue<FrameBlock> outbound_;
};

}  // namespace framehub
