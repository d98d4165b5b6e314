#pragma once
// Watches the bus names of the hub's servers for an owner that goes, so that
// the hub learns when one of its servers ended (or another process took its
// name) and can register at the next one. One watch per server name
// (platform/bus_daemon.h): the changes of other names never reach the hub.
// The handler runs on the thread that serves the connection.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdbus {
class IConnection;
}  // namespace sdbus

namespace vlk {
class NameWatch;
}  // namespace vlk

namespace framehub {

// The bus names of the server kinds that have one.
std::vector<std::string> ServerBusNames();

class CServerNameWatch {
public:
    // Called with a watched name whose owner went away or was replaced.
    using LostHandler = std::function<void(const std::string& name)>;

    // Throws sdbus::Error when a name cannot be watched. Not owned: the
    // connection outlives the watch.
    CServerNameWatch(sdbus::IConnection& connection, const std::vector<std::string>& names, LostHandler on_lost);
    ~CServerNameWatch();
    CServerNameWatch(const CServerNameWatch&) = delete;
    CServerNameWatch& operator=(const CServerNameWatch&) = delete;

    // The rule on one change of a name's owner: true when the process that
    // owned it is no longer its owner.
    static bool OwnerLost(const std::string& name, const std::string& old_owner);

private:
    LostHandler on_lost_;
    std::vector<std::unique_ptr<vlk::NameWatch>> watches_;
};

}  // namespace framehub
