#pragma once
// The frame hub's one central object: the server table, the clients and
// monitors in registration order, the delivery of answers to the clients and
// monitors that asked for their frame address, and the default mapping.
//
// A removed client or monitor is freed at once: every use of a record
// happens under the hub lock, so none is left that could still reach it,
// and a hub that runs for long while clients come and go keeps nothing of
// the ones that went.
//
// Threads: the automation calls arrive on the main thread, which never
// calls a server: each server's worker makes the calls asked of it
// (server_worker.h); receive workers hand answers out themselves when the
// hub lock is free (try_lock), else they queue them for the distribution
// thread (answer_distribution.h); the reader of
// the clients' request pipes calls SendPipedFrame (hub lock, as the main
// thread's CDSendFrame); the mapping store's writer thread writes client
// mappings (its lock is a leaf).
// Lock order: the hub lock, a client lock, a call guard, a queue guard. A
// thread that holds a later one never waits for an earlier one; the main
// thread takes again the hub lock it holds. No thread waits for the end of
// another while it holds a lock that the other takes.
//
// Ids: a client or monitor belongs to the process that registered it; a
// call that names it from another process is refused like an unknown id.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "framehub/answer_distribution.h"
#include "framehub/caller.h"
#include "framehub/hub_client.h"
#include "framehub/hub_host.h"
#include "framehub/hub_monitor.h"
#include "framehub/mapping_store.h"
#include "framehub/registration_table.h"
#include "framehub/server_context.h"
#include "framehub/server_table.h"
#include "framequeue/frame_queue.h"

namespace framehub {

// What the windows show of a client.
struct CClientView {
    std::int32_t id = 0;
    std::string name;
    int server_index = -1;
    std::vector<CMappingEntry> entries;
};

struct CHubSettings {
    std::int32_t hub_id = 0;  // the hub's id at its servers (its process id)
    std::string hub_name;     // its client name there
    CServerTiming timing;
};

class CHubCore final : private CAnswerSink {
public:
    CHubCore(CHubSettings settings, CHubHost& host);
    // Ends the distribution thread if it still runs.
    ~CHubCore();
    CHubCore(const CHubCore&) = delete;
    CHubCore& operator=(const CHubCore&) = delete;

    // Reads the default mapping, builds the server table, resolves the
    // servers' names and starts the distribution thread.
    bool Initialise();
    // Deletes the registered clients (withdrawing their entries), stops and
    // deletes every proxy in index order, then stops the distribution
    // thread, waiting for it only briefly.
    void Shutdown();

    // The client and monitor methods of the automation object.
    bool CDNewClient(const Caller& caller, std::int32_t id, const std::string& name);
    bool CDRemClient(const Caller& caller, std::int32_t id);
    bool CDAddMapping(const Caller& caller, std::int32_t id, std::int32_t request, std::int32_t answer,
                      const std::string& destination, const std::string& comm_type);
    bool CDRemMapping(const Caller& caller, std::int32_t id, std::int32_t request, std::int32_t answer);
    bool CDSetEventName(const Caller& caller, std::int32_t id, const std::string& event_name);
    // Takes the frame only in the bus form of a frame block (dbus/bus_frame.h).
    bool CDSendFrame(const Caller& caller, std::int32_t id, std::uint16_t type_word,
                     std::span<const std::uint8_t> bytes);
    bool CDReceiveFrame(const Caller& caller, std::int32_t id, framequeue::FrameBlock& out);
    // The far end of a new answer pipe for the client (framequeue/frame_pipe.h),
    // which keeps it and the near end of its request pipe in place of the
    // pipes it had; invalid when the client is unknown or no pipe could be made.
    vlk::UniqueFd CDOpenFramePipe(const Caller& caller, std::int32_t id,
                                  std::shared_ptr<const vlk::UniqueFd> requests);
    // CDSendFrame for a block that came through a client's request pipe
    // (from the pipes' reader thread).
    bool SendPipedFrame(const Caller& caller, std::int32_t id, const framequeue::FrameBlock& block);
    bool MonitorNewClient(const Caller& caller, std::int32_t id, const std::string& name);
    bool MonitorRemClient(const Caller& caller, std::int32_t id);
    bool MonitorStartMonitoring(const Caller& caller, std::int32_t id, std::int32_t address1,
                                std::int32_t address2);
    bool MonitorStop(const Caller& caller, std::int32_t id);
    bool MonitorSetEventName(const Caller& caller, std::int32_t id, const std::string& event_name);
    bool MonitorReceiveFrame(const Caller& caller, std::int32_t id, framequeue::FrameBlock& out);

    // The configuration object. An index outside the server table is
    // refused. A default that cannot be stored holds for this run, and the
    // answer is false.
    bool SetDefaultMapping(std::int16_t index);
    std::int16_t GetDefaultMapping() const;
    bool SetChangeableMapping(std::int16_t flag);

    // Removes every client and monitor registered through that bus
    // connection, as their removal methods would.
    void RemoveRegistrationsOf(const std::string& bus_name);
    // A server's bus name lost its owner (the server ended or another took
    // the name): the proxies of that name let go of it, and the next frame
    // or mapping registers the hub at whichever server then answers.
    void ServerLeft(const std::string& bus_name);

    // For the windows: remap by the user.
    void RemapDefault(int index);
    bool RemapClient(std::int32_t id, int index);
    // Waits until the client mappings stored so far are on disk; Shutdown
    // does it too.
    void FlushStoredMappings();
    // Waits until every server has been told what the hub asked of it so
    // far (mappings, registration); Shutdown does it too.
    void FlushServerCalls();

    // The clients in table order.
    std::vector<CClientView> Clients() const;
    std::size_t ClientCount() const;
    std::size_t MonitorCount() const;
    bool ChangeableMapping() const;
    CServerWorker* FindServer(int index) const;
    // Holds the hub lock, for readers that need the tables to stay still.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const;

    // Where receive workers put answers; they deliver them at once when the
    // hub lock is free, else the distribution thread does. Never waits for
    // the hub lock; false when the answer queue was full.
    bool PutAnswer(const framequeue::TaggedAnswer& answer) override;

private:
    CHubClient* FindClient(const Caller& caller, std::int32_t id) const;
    CHubMonitor* FindMonitor(const Caller& caller, std::int32_t id) const;
    // A new client or monitor of that name keeps the bounds of name and
    // number per connection (platform/bus_callers.h). Hub lock held.
    bool MayRegisterLocked(const Caller& caller, const std::string& name) const;
    // Take the record out of its table and free it; a client's entries are
    // withdrawn from its server first.
    void DropClient(CHubClient* client);
    void DropMonitor(CHubMonitor* monitor);
    // After many registrations went, gives their memory back to the system.
    void TrimAfterRemovals();
    void OfferToMonitors(const framequeue::FrameBlock& block);
    bool RouteLocked(const Caller& caller, std::int32_t id, const framequeue::FrameBlock& block);
    void CheckLastRegistration();
    // False when the default could not be stored.
    bool SetDefault(std::int32_t index);
    // Hands the answer, or every queued one, to the clients and monitors
    // that want it. Hub lock held.
    void DeliverLocked(const framequeue::TaggedAnswer& answer);
    void DeliverQueuedLocked();

    CHubHost& host_;
    CServerContext context_;
    CMappingStore store_;

    // The hub lock: guards every field below except the answer queue and
    // the distribution thread's flags. Recursive: the main thread takes it
    // again in nested calls. First in the lock order.
    mutable std::recursive_mutex lock_;
    bool changeable_mapping_ = true;
    ServerTable servers_;
    CRegistrationTable<CHubClient> clients_;
    CRegistrationTable<CHubMonitor> monitors_;
    std::size_t most_since_trim_ = 0;  // the most clients and monitors since memory was last given back
    std::int32_t default_mapping_ = 0;
    bool default_stored_ = true;  // false while the default in use is not the one on disk

    CAnswerDistribution distribution_;  // the answer queue with its own guard, and its thread
};

}  // namespace framehub
