/*
 * Tells which process sent a bus message, remembering the process id per sender name until
 * NameOwnerChanged reports that name gone, which drops the entry and calls the handler.
 */
#include "framehub/caller_tracker.h"

#include <sdbus-c++/sdbus-c++.h>

namespace framehub {

CCallerTracker::CCallerTracker(sdbus::IConnection& connection, GoneHandler on_gone)
    : bus_(sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus")),
      on_gone_(std::move(on_gone))
{
    bus_->uponSignal("NameOwnerChanged")
        .onInterface("org.freedesktop.DBus")
        .call([this](const std::string& name, const std::string& old_owner, const std::string& new_owner) {
            OwnerChanged(name, old_owner, new_owner);
        });
    bus_->finishRegistration();
}

CCallerTracker::~CCallerTracker() = default;

std::optional<Caller> CCallerTracker::CallerOf(const sdbus::Message& message)
{
    Caller caller;
    caller.bus_name = message.getSender();
    if (caller.bus_name.empty())
        return std::nullopt;
    if (auto it = pids_.find(caller.bus_name); it != pids_.end()) {
        caller.pid = it->second;
        return caller;
    }
    try {
        caller.pid = message.getCredsPid();
    } catch (const sdbus::Error&) {
        // A failure is not cached, so the sender's next message tries again.
        return std::nullopt;
    }
    pids_.emplace(caller.bus_name, caller.pid);
    return caller;
}

void CCallerTracker::OwnerChanged(const std::string& name, const std::string&, const std::string& new_owner)
{
    // Only unique names count: ":1.42" with an empty new owner means that connection ended, while
    // a well-known name or a newly connected one is skipped.
    if (name.empty() || name.front() != ':' || !new_owner.empty())
        return;
    // Erased first, so the handler already finds the name forgotten.
    pids_.erase(name);
    if (on_gone_)
        on_gone_(name);
}

}  // namespace framehub
