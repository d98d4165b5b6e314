/*
 * Reports when a watched bus name loses its owner. The constructor sets up one watch per name, and
 * their callbacks pass through OwnerLost before the handler hears of a change.
 */
#include "framehub/server_name_watch.h"

#include <sdbus-c++/Error.h>

#include "framehub/dispatch_connection.h"
#include "framehub/server_kinds.h"
#include "platform/bus_daemon.h"

namespace framehub {

std::vector<std::string> ServerBusNames()
{
    std::vector<std::string> names;
    for (const ServerKind& kind : kServerKinds) {
        if (*kind.prog_id)
            names.emplace_back(kind.prog_id);
    }
    return names;
}

CServerNameWatch::CServerNameWatch(sdbus::IConnection& connection, const std::vector<std::string>& names,
                                   LostHandler on_lost)
    : on_lost_(std::move(on_lost))
{
    for (const std::string& name : names) {
        std::string error;
        // The callback holds this object's address, so the object must not move while its watches
        // live.
        auto watch = vlk::NameWatch::Create(
            connection, name,
            [this](const vlk::NameWatch::Change& change) {
                if (OwnerLost(change.name, change.old_owner) && on_lost_)
                    on_lost_(change.name);
            },
            &error);
        // One failed watch fails the whole construction; the watches made so far go with it.
        if (!watch)
            throw sdbus::Error(std::string(kLocalErrorPrefix) + "Watch", "cannot watch " + name + ": " + error);
        watches_.push_back(std::move(watch));
    }
}

CServerNameWatch::~CServerNameWatch() = default;

// The new owner is not asked for, so a name passing straight from ":1.5" to ":1.9" counts as lost
// too.
bool CServerNameWatch::OwnerLost(const std::string& name, const std::string& old_owner)
{
    // Unique names (":1.42") belong to connections, not to servers; an
    // empty old owner is a name being taken for the first time.
    return !name.empty() && name.front() != ':' && !old_owner.empty();
}

}  // namespace framehub
