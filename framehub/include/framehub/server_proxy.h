#pragma once
// A proxy of a communication server that the hub talks to as a client:
// `Start` runs the receive worker and lets the server worker send; the receive worker
// registers the hub at the server and fetches the server's frames whenever
// the server signals the proxy's named event, and the proxy mapping list
// counts how many clients registered each (request, answer) pair, so that
// the server hears of a pair's last withdrawal only.
//
// Threads: the main thread asks for AddMapping, RemMapping and ServerLost
// and calls Stop; the server worker (server_worker.h) makes those calls,
// starts and stops the receive worker and sends the frames; the receive
// worker touches only its own connection, the atomics, the pipe and the
// answer sink. Each thread has its own connection to the server (mapping
// and outbound on the server worker, inbound).
//
// The fast path (framequeue/frame_pipe.h): a server of layout C that offers
// a frame pipe gets the hub's frames through it, and pushes its answers
// there; the receive worker waits on the pipe and a wake-up descriptor in
// place of the named event. A server without it, or a pipe that breaks,
// leaves the proxy on the automation calls. The pipe lock guards the pipe
// that the server worker writes to; it is a leaf.
//
// A server that goes away (its bus name loses its owner) takes the hub's
// registration with it. ServerLost then stops the receive worker and lets go
// of the connections; the next frame or mapping starts it again, which
// registers the hub at the new server (NewClient, SetEventName) and tells
// it every entry of the proxy mapping list anew. A start that fails makes
// the entry unreachable (server_worker.h): the hub refuses its frames, and
// each refusal asks for another start.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framehub/server_worker.h"
#include "platform/unique_fd.h"

namespace vlk {
class NamedEvent;
}

namespace framehub {

class CServerProxy : public CServerWorker {
public:
    CServerProxy(int index, const CServerContext& context);
    ~CServerProxy() override;

    // Makes the calls asked for, then stops the receive worker.
    void Stop() override;
    void ServerLost() override;
    void AddMapping(const CMappingEntry& entry) override;
    void RemMapping(std::int32_t request, std::int32_t answer) override;

protected:
    // Starts the receive worker unless the hub is registered at the server
    // already, and lets the server worker send; true when the receive
    // worker runs (registered, or still trying when it is not). Server worker.
    bool Start();
    // True while the hub is registered at the server.
    bool Connected() const { return receive_state_ == ReceiveState::Connected; }
    bool CarriesFrames() const override { return true; }
    // Makes the connection reach the server object: the one running, or one
    // the bus starts by name. Reuses an attached connection without checks.
    virtual bool Connect(CDispatchConnection& connection);
    void SendFrame(const framequeue::FrameBlock& block) override;
    void StartAgain() override;
    bool SendAtOnce(const framequeue::FrameBlock& block) override;
    bool TakesAtOnce() const override;
    // Stops the receive worker (its goodbye to the server included).
    void StopReceiving();
    // Stops the receive worker and lets go of the server. Server worker.
    void StopAndRelease();
    // Calls the server where no caller waits for the result; a failure
    // leaves a line in the journal (rate-limited), named by what.
    template <typename Call>
    void Tell(const char* what, Call&& call);

    CDispatchConnection mapping_;  // server worker
    std::unique_ptr<CDispatchConnection> outbound_connection_;  // server worker

private:
    enum class ReceiveState { Idle, Connecting, Connected, Ended };
    struct ProxyMapping {
        CMappingEntry entry;
        std::int32_t count = 0;
    };

    // The calls the main thread asks for, as the server worker makes them.
    void MapNow(const CMappingEntry& entry);
    void UnmapNow(std::int32_t request, std::int32_t answer);
    void LostNow();
    // Registers the hub at a new server after the last one was lost and
    // tells it what the lost one knew; false when it cannot be reached,
    // which leaves the entry unreachable until a start works.
    bool Resume();
    void ReceiveWorker();
    void ReceiveLoop();
    // Takes the answers pushed through the pipe until the worker is
    // stopped or the pipe ends.
    void ReceivePushed(int pipe);
    std::shared_ptr<const vlk::UniqueFd> Pipe();
    void SetPipe(std::shared_ptr<const vlk::UniqueFd> pipe);
    std::vector<ProxyMapping>::iterator Find(std::int32_t request, std::int32_t answer);
    // Tells the server every entry of the list, each as often as it was
    // registered. Mapping connection connected.
    void ReplayMappings();

    std::vector<ProxyMapping> mappings_;  // server worker
    // The server that knew the hub went away: the present one (if any)
    // knows nothing of the list. Written by the server worker, read by the
    // receive worker, which then does not say goodbye to a stranger.
    std::atomic<bool> lost_{false};
    const std::string event_name_;
    std::unique_ptr<vlk::NamedEvent> event_;  // created by the server worker before the receive worker starts
    // Started and joined by the server worker; joined by the main thread
    // in Stop once the server worker has ended.
    std::thread receive_thread_;
    std::atomic<bool> receive_running_{false};
    std::atomic<ReceiveState> receive_state_{ReceiveState::Idle};
    const vlk::UniqueFd wake_;  // an eventfd: Stop wakes a receive worker on the pipe
    mutable std::mutex pipe_lock_;  // the pipe lock: guards pipe_; a leaf
    std::shared_ptr<const vlk::UniqueFd> pipe_;
};

// The proxy of index 8: connects by activation alone and counts its entries
// instead of keeping a list.
class CInProcessServerProxy : public CServerProxy {
public:
    using CServerProxy::CServerProxy;
    // Stops the workers while this object's Connect is still theirs.
    ~CInProcessServerProxy() override;

    void AddMapping(const CMappingEntry& entry) override;
    void RemMapping(std::int32_t request, std::int32_t answer) override;

protected:
    bool Connect(CDispatchConnection& connection) override;

private:
    void MapNow(const CMappingEntry& entry);
    void UnmapNow(std::int32_t request, std::int32_t answer);

    std::int32_t entries_ = 0;  // server worker
};

// A new event name: a random GUID in its registry text form (38 characters).
std::string NewGuidText();

}  // namespace framehub
