/*
 * Identifies the sender of a bus message by its unique name and process id, and tells a handler
 * when that sender leaves the bus. CallerOf watches a new sender before asking whether it is still
 * there, so a departure cannot slip in between, and remembers the pid while the watch lives. Left,
 * run from that watch, forgets the sender and calls the handler.
 */
#include "platform/bus_callers.h"

#include <sdbus-c++/sdbus-c++.h>

#include <errno.h>

#include "platform/journal.h"

namespace vlk {

namespace {

// A caller that cannot be watched is refused; the journal says why, one
// line a kind every 10 s at most.
Journal& CallerJournal()
{
    static Journal journal(program_invocation_short_name);
    return journal;
}

}  // namespace

BusCallerTracker::BusCallerTracker(sdbus::IConnection& connection, GoneHandler on_gone)
    : connection_(connection), daemon_(connection), on_gone_(std::move(on_gone))
{
}

BusCallerTracker::~BusCallerTracker() = default;

std::optional<BusCaller> BusCallerTracker::CallerOf(const sdbus::Message& message)
{
    // Watches parked by Left are destroyed here, outside their own handlers; hence CallerOf must
    // not be called from on_gone_.
    retired_.clear();
    BusCaller caller;
    caller.bus_name = message.getSender();
    if (caller.bus_name.empty())
        return std::nullopt;
    if (auto it = known_.find(caller.bus_name); it != known_.end()) {
        caller.pid = it->second.pid;
        return caller;
    }
    try {
        caller.pid = message.getCredsPid();
    } catch (const sdbus::Error&) {
        return std::nullopt;
    }
    std::string error;
    auto watch = NameWatch::Create(
        connection_, caller.bus_name,
        [this](const NameWatch::Change& change) {
            if (change.new_owner.empty())
                Left(change.name);
        },
        &error);
    if (!watch) {
        CallerJournal().Report("watch", "cannot watch the caller " + caller.bus_name + ": " + error);
        return std::nullopt;
    }
    // Watched from now on; a connection that left before is refused.
    if (daemon_.NameHasOwner(caller.bus_name, &error) != true) {
        // An empty error means the daemon did answer: the caller is gone, which is no failure to
        // log.
        if (!error.empty())
            CallerJournal().Report("owner", "cannot ask whether the caller " + caller.bus_name + " is there: " + error);
        return std::nullopt;
    }
    known_.emplace(caller.bus_name, Known{caller.pid, std::move(watch)});
    return caller;
}

void BusCallerTracker::Left(const std::string& unique_name)
{
    auto it = known_.find(unique_name);
    if (it == known_.end())
        return;
    // This runs inside the watch's own handler, which must not destroy it, so the watch is moved
    // out before the entry is erased.
    retired_.push_back(std::move(it->second.watch));
    known_.erase(it);
    if (on_gone_)
        on_gone_(unique_name);
}

}  // namespace vlk
