/*
 * Tells which process sent a bus message and reports when a connection leaves the bus. CallerOf
 * asks for a sender's process id and keeps the answer in pids_; the NameOwnerChanged signal leads
 * to OwnerChanged, which drops that entry and passes the name on.
 */
#include "platform/bus_callers.h"

#include <sdbus-c++/sdbus-c++.h>

namespace vlk {

BusCallerTracker::BusCallerTracker(sdbus::IConnection& connection, GoneHandler on_gone)
    : bus_(sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus")),
      on_gone_(std::move(on_gone))
{
    bus_->uponSignal("NameOwnerChanged")
        .onInterface("org.freedesktop.DBus")
        .call([this](const std::string& name, const std::string&, const std::string& new_owner) {
            OwnerChanged(name, new_owner);
        });
    bus_->finishRegistration();
}

BusCallerTracker::~BusCallerTracker() = default;

std::optional<BusCaller> BusCallerTracker::CallerOf(const sdbus::Message& message)
{
    BusCaller caller;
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
        // A failed lookup is not stored, so the next message from this sender asks again.
        return std::nullopt;
    }
    pids_.emplace(caller.bus_name, caller.pid);
    return caller;
}

void BusCallerTracker::OwnerChanged(const std::string& name, const std::string& new_owner)
{
    // Only unique names that lost their owner: a connection that left.
    if (name.empty() || name.front() != ':' || !new_owner.empty())
        return;
    pids_.erase(name);
    // The handler also hears of connections that CallerOf never looked up.
    if (on_gone_)
        on_gone_(name);
}

}  // namespace vlk
