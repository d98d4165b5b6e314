/*
 * Binds generated proxy interfaces to fixed bus names and object paths. Client handles
 * registration for its whole lifetime, and the derived structs supply only the interface and
 * address. The caller owns the connection and must keep it alive longer than the client.
 */
#pragma once
// Client-side proxies of the three automation objects, with the bus form of
// a frame block, for the programs and tests that call the servers.

#include <sdbus-c++/sdbus-c++.h>

#include "dbus/bus_frame.h"
#include "dbus/framehub_application_proxy.h"
#include "dbus/framehub_configuration_proxy.h"
#include "dbus/framehub_info_proxy.h"
#include "dbus/uartgate_application_proxy.h"

namespace vlkbus {

inline constexpr char kHubName[] = "VLK_Framehub.Application";
inline constexpr char kHubPath[] = "/Application";
inline constexpr char kHubConfigName[] = "VLK_Framehub.configuration";
inline constexpr char kHubConfigPath[] = "/configuration";
// Shares its path with the hub's application object; the bus name alone tells the two apart.
inline constexpr char kSerialName[] = "VLK_ZEK_Serial.Application";
inline constexpr char kSerialPath[] = "/Application";

template <typename Interface>
class Client : public sdbus::ProxyInterfaces<Interface> {
public:
    Client(sdbus::IConnection& connection, const char* name, const char* path)
        : sdbus::ProxyInterfaces<Interface>(connection, name, path)
    {
        // Comes after the proxy base is built; the derived structs add no members, so nothing is
        // still unbuilt when signals can arrive.
        this->registerProxy();
    }
    // Unregisters while the interface base still exists, so no callback reaches a partly destroyed
    // object.
    ~Client() { this->unregisterProxy(); }
};

struct HubClient : Client<VLK_Framehub::Application_proxy> {
    explicit HubClient(sdbus::IConnection& c) : Client(c, kHubName, kHubPath) {}
};

struct HubConfigClient : Client<VLK_Framehub::configuration_proxy> {
    explicit HubConfigClient(sdbus::IConnection& c) : Client(c, kHubConfigName, kHubConfigPath) {}
};

// Same name and path as HubConfigClient: one object with two interfaces, each reached through its
// own proxy.
struct HubInfoClient : Client<VLK_Framehub::Info_proxy> {
    explicit HubInfoClient(sdbus::IConnection& c) : Client(c, kHubConfigName, kHubConfigPath) {}
};

struct SerialClient : Client<VLK_ZEK_Serial::Application_proxy> {
    explicit SerialClient(sdbus::IConnection& c) : Client(c, kSerialName, kSerialPath) {}
};

}  // namespace vlkbus
