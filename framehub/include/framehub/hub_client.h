#pragma once
// One registered client of the hub: its name and id, the process that owns
// it, its notification event, the server it is attached to, its mapping
// entries in the order added, and its inbound queue.
//
// Locks: the client lock guards the entries and the attachment; it is taken
// only while the hub lock is held, and before a proxy lock. The event is
// guarded by the hub lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framehub/caller.h"
#include "framehub/dispatch_connection.h"
#include "framequeue/frame_queue.h"

namespace vlk {
class NamedEvent;
}

namespace framehub {

class CServerWorker;

class CHubClient {
public:
    CHubClient(std::string name, std::int32_t id, Caller owner);
    ~CHubClient();
    CHubClient(const CHubClient&) = delete;
    CHubClient& operator=(const CHubClient&) = delete;

    const std::string& name() const { return name_; }
    std::int32_t id() const { return id_; }
    const Caller& owner() const { return owner_; }
    // The index of the server attached to, -1 before the first attachment.
    int server_index() const;
    std::vector<CMappingEntry> Entries() const;

    // Replaces the event by the one of that name (created or opened);
    // false, and no event, when that fails.
    bool SetEventName(const std::string& event_name);

    // Withdraws every entry from the present server, then registers every
    // entry at the new one. Null withdraws only.
    void AttachTo(CServerWorker* proxy);
    void AddEntry(CMappingEntry entry);
    // Withdraws and removes the first entry with both addresses.
    void RemoveEntry(std::int32_t request, std::int32_t answer);

    // Queues a frame for the server when one of the entries has its frame
    // address as request address.
    bool Route(const FrameBlock& block);
    // True when one of the entries has this answer address.
    bool WantsAnswer(std::int32_t address) const;
    // Queues a copy and signals the event; false (no signal) when full.
    bool Deliver(const FrameBlock& block);
    // The oldest waiting frame, without waiting.
    bool Take(FrameBlock& out);

private:
    const std::string name_;
    const std::int32_t id_;
    const Caller owner_;
    std::unique_ptr<vlk::NamedEvent> event_;
    mutable std::recursive_mutex lock_;  // the client lock, see above
    CServerWorker* proxy_ = nullptr;
    int server_index_ = -1;
    std::vector<CMappingEntry> entries_;
    CFrameQueue<FrameBlock> inbound_;
};

}  // namespace framehub
