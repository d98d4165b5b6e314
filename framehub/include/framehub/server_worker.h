#pragma once
// The base of every entry of the server table: its index and kind, whether
// its name is registered, and the send worker with its outbound queue.
//
// Threads: the main thread calls every public operation, always under the
// hub lock (QueueOutbound also comes from the reader of the clients'
// request pipes, with the hub lock held); the send worker
// takes blocks from the outbound queue and hands each to SendFrame while it
// holds the proxy lock. Lock order: hub, client, proxy lock, queue guard.
//
// The outbound queue (outbound_queue.h) shares the server between the
// clients and lets only a few blocks be with the server at a time: where
// the server takes blocks without waiting (its frame pipe), the block that
// may go is handed on at once by the thread that made it free to go (the
// caller's, or the receive worker's on an answer); else the send worker
// sends it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "framehub/dispatch_connection.h"
#include "framehub/server_context.h"
#include "framehub/server_kinds.h"
#include "framehub/outbound_queue.h"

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

    // Queues a client's block for the server (the answer address is that of
    // the client's mapping entry); false when no send worker runs (and none
    // could be started again after the server was lost) or the outbound
    // queue refused it.
    bool QueueOutbound(std::int32_t client, std::int32_t answer_address, const FrameBlock& block);
    // The client leaves this server: its waiting blocks are never sent.
    void ForgetClient(std::int32_t client);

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

    // The server answered at this address: a place with it may be free now.
    // Called by the receive worker for every answer.
    void AnswerFromServer(std::int32_t address);
    // True when SendAtOnce takes blocks now.
    virtual bool TakesAtOnce() const { return false; }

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
    // Hands on at once every block that may go now (SendAtOnce).
    void HandOnReady();

    const int index_;
    std::atomic<bool> resolved_{false};
    std::atomic<bool> stop_{false};
    // Started and joined by the main thread only.
    std::thread send_thread_;
    COutboundQueue outbound_;
};

}  // namespace framehub
