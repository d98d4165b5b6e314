#pragma once
// Tells who sent the message being processed on the hub's main connection,
// and reports connections that leave the bus. Main thread only.
//
// The process id of a sender comes from the bus once per connection and is
// kept until the connection leaves the bus; unique names are never reused
// on a bus, so the kept value cannot go stale.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "framehub/caller.h"

namespace sdbus {
class IConnection;
class IProxy;
class Message;
}  // namespace sdbus

namespace framehub {

class CCallerTracker {
public:
    // Called with the unique name of every connection that left the bus.
    using GoneHandler = std::function<void(const std::string& unique_name)>;

    // Subscribes to the bus's NameOwnerChanged on the connection; the
    // handler runs while the connection is served.
    CCallerTracker(sdbus::IConnection& connection, GoneHandler on_gone);
    ~CCallerTracker();
    CCallerTracker(const CCallerTracker&) = delete;
    CCallerTracker& operator=(const CCallerTracker&) = delete;

    // The sender of a message; nothing when the bus cannot tell.
    std::optional<Caller> CallerOf(const sdbus::Message& message);

private:
    void OwnerChanged(const std::string& name, const std::string& old_owner, const std::string& new_owner);

    std::unique_ptr<sdbus::IProxy> bus_;
    GoneHandler on_gone_;
    std::unordered_map<std::string, pid_t> pids_;
};

}  // namespace framehub
