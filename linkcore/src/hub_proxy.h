#pragma once
// The frame hub as the link calls it: its bus name, its object and a proxy
// of its client and frame pipe interfaces, on a session bus connection
// whose calls give up after kCallTimeout. The caller's thread and the
// receive thread each have a connection and a proxy of their own.

#include <chrono>
#include <memory>

#include <sdbus-c++/sdbus-c++.h>

#include "dbus/framehub_application_proxy.h"
#include "dbus/framehub_pipe_proxy.h"

namespace linkcore {

inline constexpr std::chrono::milliseconds kCallTimeout{3000};  // each call to the hub or the bus daemon
inline constexpr const char* kHubBusName = "VLK_Framehub.Application";
inline constexpr const char* kHubObjectPath = "/Application";

class CHubProxy final
    : public sdbus::ProxyInterfaces<VLK_Framehub::Application_proxy, VLK_Framehub::FramePipe_proxy> {
public:
    explicit CHubProxy(sdbus::IConnection& connection) : ProxyInterfaces(connection, kHubBusName, kHubObjectPath)
    {
        registerProxy();
    }
    ~CHubProxy() { unregisterProxy(); }
};

// A session bus connection whose calls give up after the time-out.
inline std::unique_ptr<sdbus::IConnection> ConnectBounded(std::chrono::milliseconds timeout)
{
    auto connection = sdbus::createSessionBusConnection();
    connection->setMethodCallTimeout(timeout);
    return connection;
}

}  // namespace linkcore
