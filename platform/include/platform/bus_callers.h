#pragma once
// Who sent the message being served on a server's bus connection, and which
// connections leave the bus. A client, monitor or line client belongs to the
// process that registered it (calls from another process are refused), and
// goes when the connection it registered through leaves the bus.
//
// The process id of a sender is asked of the bus once per connection and kept
// until that connection leaves; unique names are never reused on a bus, so a
// kept value cannot go stale. Use on the thread that serves the connection.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace sdbus {
class IConnection;
class IProxy;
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

    // Subscribes to the bus's NameOwnerChanged on the connection; the
    // handler runs while the connection is served.
    BusCallerTracker(sdbus::IConnection& connection, GoneHandler on_gone);
    ~BusCallerTracker();
    BusCallerTracker(const BusCallerTracker&) = delete;
    BusCallerTracker& operator=(const BusCallerTracker&) = delete;

    // The sender of a message; nothing when the bus cannot tell.
    std::optional<BusCaller> CallerOf(const sdbus::Message& message);

private:
    void OwnerChanged(const std::string& name, const std::string& new_owner);

    std::unique_ptr<sdbus::IProxy> bus_;
    GoneHandler on_gone_;
    std::unordered_map<std::string, pid_t> pids_;
};

}  // namespace vlk
