#pragma once
// Watches the bus for well-known names that lose their owner, so that the
// hub learns when one of its servers ended (or another process took its
// name) and can register at the next one. The handler runs on the thread
// that serves the connection.

#include <functional>
#include <memory>
#include <string>

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus

namespace framehub {

class CServerNameWatch {
public:
    // Called with a well-known name whose owner went away or was replaced.
    using LostHandler = std::function<void(const std::string& name)>;

    CServerNameWatch(sdbus::IConnection& connection, LostHandler on_lost);
    ~CServerNameWatch();
    CServerNameWatch(const CServerNameWatch&) = delete;
    CServerNameWatch& operator=(const CServerNameWatch&) = delete;

    // The rule on one NameOwnerChanged signal: true when it tells that the
    // process owning a well-known name is no longer its owner.
    static bool OwnerLost(const std::string& name, const std::string& old_owner);

private:
    std::unique_ptr<sdbus::IProxy> bus_;
    LostHandler on_lost_;
};

}  // namespace framehub
