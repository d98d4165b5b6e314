/*
 * Connects to the session bus, asks the bus daemon who owns a name, and turns bus errors into
 * messages with an exit status. The two Server constants supply the names that the messages and
 * the lock lookup use. RunsElsewhere compares the holder of a server's lock with the owner of its
 * bus name, and BusFailure adds that finding when a server could not be started.
 */
#include "bus.h"

#include <array>
#include <string_view>

#include "dbus/clients.h"
#include "framehub/framehub_texts.h"
#include "platform/bus_daemon.h"
#include "platform/single_instance.h"
#include "support.h"
#include "uartgate/serial_texts.h"

namespace zekctl {

const Server kHubServer{vlkbus::kHubConfigName, "the frame hub", "framehub", framehub::HubInstanceName};
const Server kLineServer{vlkbus::kSerialName, "the serial line server", "uartgate", uartgate::InstanceName};

namespace {

using vlk::BusErrorKind;

struct ErrorMeaning {
    BusErrorKind kind;
    std::string_view words;
};

// Kinds without an entry here are reported by BusFailure with the raw error name instead.
constexpr std::array kErrorMeanings{
    ErrorMeaning{BusErrorKind::ServiceUnknown, "is not registered for starting on demand"},
    ErrorMeaning{BusErrorKind::SpawnFailed, "could not be started"},
    ErrorMeaning{BusErrorKind::NoReply, "did not answer"},
    ErrorMeaning{BusErrorKind::NameHasNoOwner, "is not running"},
};

}  // namespace

std::unique_ptr<sdbus::IConnection> OpenSessionBus(Output& output)
{
    try {
        return sdbus::createSessionBusConnection();
    } catch (const sdbus::Error& e) {
        Fail(output, "no session bus (" + e.getMessage() + "); is DBUS_SESSION_BUS_ADDRESS set?", kDeviceFailed);
        return nullptr;
    }
}

bool NameHasOwner(sdbus::IConnection& bus, const std::string& name)
{
    return vlk::BusDaemon(bus).NameHasOwner(name).value_or(false);
}

std::optional<pid_t> NameOwnerPid(sdbus::IConnection& bus, const std::string& name)
{
    return vlk::BusDaemon(bus).OwnerPid(name);
}

std::optional<std::string> RunsElsewhere(sdbus::IConnection& bus, const Server& server)
{
    const auto holder = vlk::SingleInstanceLock::Holder(server.instance_name());
    // No holder means no server runs. If the bus name has no owner, the empty result differs from
    // the holder, so a server running off this bus is reported too.
    if (!holder || NameOwnerPid(bus, server.bus_name) == holder)
        return std::nullopt;
    return std::string(server.title) + " already runs as process " + std::to_string(*holder) +
           ", but not on this session bus, so a copy started here ends at once: end that process, or use its bus "
           "(DBUS_SESSION_BUS_ADDRESS)";
}

int BusFailure(Output& output, const Server& server, const sdbus::Error& error)
{
    const BusErrorKind kind = vlk::BusErrorKindOf(error.getName());
    for (const ErrorMeaning& m : kErrorMeanings) {
        if (kind == m.kind) {
            std::string text = std::string(server.title) + " " + std::string(m.words);
            if (kind == BusErrorKind::ServiceUnknown)
                text += " (run scripts/install, or '" + std::string(server.program) + " /REGSERVER')";
            text += ": " + error.getMessage();
            if (kind == BusErrorKind::SpawnFailed) {
                // The function is given no connection, so it opens one for this lookup. A failed
                // start is the case where a copy on another bus may be the cause.
                if (const auto bus = sdbus::createSessionBusConnection(); const auto why = RunsElsewhere(*bus, server))
                    text += "; " + *why;
            }
            return Fail(output, text, kDeviceFailed);
        }
    }
    return Fail(output, std::string(server.title) + ": " + error.getName() + ": " + error.getMessage(),
                kDeviceFailed);
}

}  // namespace zekctl
