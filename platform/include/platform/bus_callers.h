#pragma once
// Who sent the message being served on a server's bus connection, and which
// connections leave the bus. A client, monitor or line client belongs to the
// process that registered it (calls from another process are refused), and
// goes when the connection it registered through leaves the bus.
//
// The process id of a sender is asked of the bus once per connection and kept
// until that connection leaves; unique names are never reused on a bus, so a
// kept value cannot go stale. Each known caller connection has its own watch
// (platform/bus_daemon.h), so the server hears only of its own callers
// leaving, not of every name on the bus. Use on the thread that serves the
// connection.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bus_daemon.h"

namespace sdbus {
class IConnection;
class Message;
}  // namespace sdbus

namespace vlk {

// What one caller may register at a server: names (of clients, monitors and
// events) of at most kMaxBusNameBytes, and at most kMaxRegistrationsPerConnection
// clients and monitors on one bus connection. Beyond them the call is
// refused (false), so that no caller can fill a server's memory or its
// settings (a client's name is kept in its mapping).
inline constexpr std::size_t kMaxBusNameBytes = 255;
inline constexpr std::size_t kMaxRegistrationsPerConnection = 256;

struct BusCaller {
    pid_t pid = -1;
    std::string bus_name;  // the unique name of the calling connection (":1.42")
};

class BusCallerTracker {
public:
    // Called with the unique name of every connection that left the bus.
    using GoneHandler = std::function<void(const std::string& unique_name)>;

    // The handler runs while the connection is served. Not owned: the
    // connection outlives the tracker.
    BusCallerTracker(sdbus::IConnection& connection, GoneHandler on_gone);
    ~BusCallerTracker();
    BusCallerTracker(const BusCallerTracker&) = delete;
    BusCallerTracker& operator=(const BusCallerTracker&) = delete;

    // The sender of a message; nothing when the bus cannot tell, or when
    // the sender's connection has left already (what it registers now
    // would never be removed).
    std::optional<BusCaller> CallerOf(const sdbus::Message& message);

private:
    struct Known {
        pid_t pid = -1;
        std::unique_ptr<NameWatch> watch;  // tells when the connection leaves
    };

    void Left(const std::string& unique_name);

    sdbus::IConnection& connection_;
    BusDaemon daemon_;
    GoneHandler on_gone_;
    std::unordered_map<std::string, Known> known_;
    // Watches of connections that left: dropped on the next call, never
    // inside their own handler.
    std::vector<std::unique_ptr<NameWatch>> retired_;
};

}  // namespace vlk
