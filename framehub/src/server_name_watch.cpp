#include "framehub/server_name_watch.h"

#include <sdbus-c++/sdbus-c++.h>

namespace framehub {

CServerNameWatch::CServerNameWatch(sdbus::IConnection& connection, LostHandler on_lost)
    : bus_(sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus")),
      on_lost_(std::move(on_lost))
{
    bus_->uponSignal("NameOwnerChanged")
        .onInterface("org.freedesktop.DBus")
        .call([this](const std::string& name, const std::string& old_owner, const std::string&) {
            if (OwnerLost(name, old_owner) && on_lost_)
                on_lost_(name);
        });
    bus_->finishRegistration();
}

CServerNameWatch::~CServerNameWatch() = default;

bool CServerNameWatch::OwnerLost(const std::string& name, const std::string& old_owner)
{
    // Unique names (":1.42") belong to connections, not to servers; an
    // empty old owner is a name being taken for the first time.
    return !name.empty() && name.front() != ':' && !old_owner.empty();
}

}  // namespace framehub
