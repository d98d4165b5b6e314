#pragma once
// One registered client of the hub: besides what every registration has, the
// server it is attached to and its mapping entries in the order added.
//
// Locks: the client lock guards the entries and the attachment; it is taken
// only while the hub lock is held, and before a call guard.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "framehub/dispatch_connection.h"
#include "framehub/hub_registration.h"

namespace framehub {

class CServerWorker;

class CHubClient : public CHubRegistration {
public:
    using CHubRegistration::CHubRegistration;

    // The index of the server attached to, -1 before the first attachment.
    int server_index() const;
    std::vector<CMappingEntry> Entries() const;

    // Withdraws every entry from the present server, then registers every
    // entry at the new one. Null withdraws only.
    void AttachTo(CServerWorker* proxy);
    void AddEntry(CMappingEntry entry);
    // Withdraws and removes the first entry with both addresses.
    void RemoveEntry(std::int32_t request, std::int32_t answer);

    // Queues a frame for the server when one of the entries has its frame
    // address as request address.
    bool Route(const framequeue::FrameBlock& block);
    // True when one of the entries has this answer address.
    bool WantsAnswer(std::int32_t address) const;

private:
    mutable std::recursive_mutex lock_;  // the client lock, see above
    CServerWorker* proxy_ = nullptr;
    int server_index_ = -1;
    std::vector<CMappingEntry> entries_;
};

}  // namespace framehub
