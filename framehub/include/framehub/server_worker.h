#pragma once
// The base of every entry of the server table: its index and kind, whether
// its name is registered, and the server worker with its outbound queue.
//
// The server worker is the one thread that talks to the server: it makes
// the calls that the main thread asks for (mapping calls, starting and
// stopping the proxy, a lost server), one after another in the order
// asked, and between them sends the blocks of the outbound queue. The main
// thread never waits for a server, so a server that hangs holds only its
// own clients' calls. A block queued after a call was asked for waits in
// the outbound queue until that call is made (a frame never reaches the
// server before the mapping it needs).
//
// Threads: the main thread calls every public operation, always under the
// hub lock (QueueOutbound also comes from the reader of the clients'
// request pipes, with the hub lock held); the server worker runs the calls
// and SendFrame. Lock order: hub, client, call guard, queue guard.
//
// A lost server that the server worker could not start again is
// unreachable: QueueOutbound refuses every block at once (the caller hears
// "refused", not silence) and asks the worker to try the start again, one
// attempt asked for at a time; a start that works lets blocks go again.
// The first block after the loss is taken and dropped, since the worker
// learns of it only by trying to send that block.
//
// The outbound queue (outbound_queue.h) shares the server between the
// clients and lets only a few blocks be with the server at a time: where
// the server takes blocks without waiting (its frame pipe), the block that
// may go is handed on at once by the thread that made it free to go (the
// caller's, or the receive worker's on an answer); else the server worker
// sends it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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
    // A derived entry that asks for calls stops the worker in its own
    // destructor, while the calls' targets still exist.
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

    // Makes the calls asked for so far, then ends the server worker; queued
    // blocks stay. Main thread.
    virtual void Stop();
    // The server's bus name lost its owner: the server and everything it
    // knew of the hub are gone. Asks for the call; main thread.
    virtual void ServerLost() {}
    // Ask for the mapping calls; main thread.
    virtual void AddMapping(const CMappingEntry& entry) = 0;
    virtual void RemMapping(std::int32_t request, std::int32_t answer) = 0;
    // Waits until the calls asked for so far are made.
    void Flush();

    // Queues a client's block for the server (the answer address is that of
    // the client's mapping entry); false when the entry carries no frames,
    // the server is unreachable (which asks for a new start) or the outbound
    // queue refused it.
    bool QueueOutbound(std::int32_t client, std::int32_t answer_address, const framequeue::FrameBlock& block);
    // The client leaves this server: its waiting blocks are never sent.
    void ForgetClient(std::int32_t client);
    // True while the server is lost and could not be started again: its
    // blocks are refused.
    bool Unreachable() const { return unreachable_; }

protected:
    // Runs the call on the server worker after every call asked for before;
    // the blocks queued meanwhile wait until it is made. Main thread.
    void Ask(std::function<void()> call);

    // Whether blocks for this entry are queued at all.
    virtual bool CarriesFrames() const { return false; }
    // Sends one block; runs on the server worker.
    virtual void SendFrame(const framequeue::FrameBlock& block) = 0;
    // Tries to start an unreachable server again; runs on the server worker.
    virtual void StartAgain() {}
    // Hands the block over without waiting, where the server takes it so
    // (its frame pipe); false otherwise, and the server worker sends it.
    virtual bool SendAtOnce(const framequeue::FrameBlock& /*block*/) { return false; }

    // The server answered at this address: a place with it may be free now.
    // Called by the receive worker for every answer.
    void AnswerFromServer(std::int32_t address);
    // True when SendAtOnce takes blocks now.
    virtual bool TakesAtOnce() const { return false; }

    const CServerContext& context_;
    // Whether the server worker takes blocks from the outbound queue and
    // sends them; the server worker's own (set by the calls it runs).
    bool sending_ = false;
    // The server was lost and could not be started again. Written by the
    // server worker, read by QueueOutbound without waiting for it.
    std::atomic<bool> unreachable_{false};

private:
    void WorkLoop();
    // Hands on at once every block that may go now (SendAtOnce).
    void HandOnReady();

    const int index_;
    std::atomic<bool> resolved_{false};
    // A StartAgain is asked for and not yet made: a refused block asks for
    // no other. Set by QueueOutbound, cleared by the server worker.
    std::atomic<bool> start_asked_{false};
    // The call guard: guards the fields below up to the thread; taken
    // before the queue guard, after the hub and client locks.
    std::mutex call_guard_;
    std::condition_variable calls_changed_;  // a call asked for, made, or the end
    std::deque<std::function<void()>> calls_;
    std::uint64_t asked_ = 0;  // calls asked for so far
    std::uint64_t made_ = 0;   // of them, made
    bool stopping_ = false;
    std::thread worker_;  // started and joined by the main thread only
    COutboundQueue outbound_;
};

}  // namespace framehub
