/*
 * Holds both ends of a D-Bus request to raise a window: an object that exports Raise and passes it
 * to a callback, and a caller that looks up the owner of a bus name and calls Raise on it.
 */
#include "ui/raise_object.h"

namespace vlk {

namespace {

constexpr char kBusDaemon[] = "org.freedesktop.DBus";
constexpr char kBusDaemonPath[] = "/org/freedesktop/DBus";

}  // namespace

CRaiseObject::CRaiseObject(sdbus::IConnection& connection, const std::string& path, std::function<void()> raise)
    : AdaptorInterfaces(connection, path), raise_(std::move(raise))
{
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
        // Applies to each call separately, so the lookup and Raise together can take up to twice
        // this long.
        connection->setMethodCallTimeout(timeout);
        std::string owner;
        // If nobody owns the name, the bus answers with an error, which ends in the catch and
        // gives false.
        sdbus::createProxy(*connection, kBusDaemon, kBusDaemonPath)
            ->callMethod("GetNameOwner")
            .onInterface(kBusDaemon)
            .withArguments(bus_name)
            .storeResultsTo(owner);
        auto window = sdbus::createProxy(*connection, owner, path);
        auto call = window->createMethodCall(VLK::Window_adaptor::INTERFACE_NAME, "Raise");
        window->callMethod(call);
        return true;
    } catch (const sdbus::Error&) {
        return false;
    }
}

}  // namespace vlk
