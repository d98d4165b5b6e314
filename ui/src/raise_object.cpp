/*
 * Offers a Raise method on the bus that runs a callback, and calls that method in whichever
 * program owns a given bus name.
 */
#include "ui/raise_object.h"

#include "platform/bus_daemon.h"

namespace vlk {

CRaiseObject::CRaiseObject(sdbus::IConnection& connection, const std::string& path, std::function<void()> raise)
    : AdaptorInterfaces(connection, path), raise_(std::move(raise))
{
    // Comes last, when raise_ is set, because calls can arrive from here on.
    registerAdaptor();
}

CRaiseObject::~CRaiseObject()
{
    unregisterAdaptor();
}

void CRaiseObject::Raise()
{
    raise_();
}

bool RaiseRunningCopy(const std::string& bus_name, const std::string& path, std::chrono::milliseconds timeout)
{
    try {
        auto connection = sdbus::createSessionBusConnection();
        connection->setMethodCallTimeout(timeout);
        const std::optional<std::string> owner = BusDaemon(*connection).NameOwner(bus_name);
        if (!owner)
            return false;  // no program owns the name (or the bus cannot tell): nothing to raise
        // Addressed to the owner just found rather than to the name, so the call neither starts a
        // service nor reaches a later owner.
        auto window = sdbus::createProxy(*connection, *owner, path);
        auto call = window->createMethodCall(VLK::Window_adaptor::INTERFACE_NAME, "Raise");
        window->callMethod(call);
        return true;
    } catch (const sdbus::Error&) {
        return false;
    }
}

}  // namespace vlk
