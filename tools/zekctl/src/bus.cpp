/*
 * Asks the session bus daemon about the owners of server names and puts failed server calls into
 * words. The questions share one helper that turns a D-Bus error into an empty result.
 * RunsElsewhere sets the owner of a bus name against the holder of the server's single-instance
 * lock, and BusFailure uses it to explain a start that failed.
 */
#include "bus.h"

#include <array>
#include <string_view>

#include "dbus/clients.h"
#include "framehub/framehub_texts.h"
#include "platform/single_instance.h"
#include "support.h"
#include "uartgate/serial_texts.h"

namespace zekctl {

// The last member is a function, called only when RunsElsewhere needs the name of the lock.
const Server kHubServer{vlkbus::kHubConfigName, "the frame hub", "framehub", framehub::HubInstanceName};
const Server kLineServer{vlkbus::kSerialName, "the serial line server", "uartgate", uartgate::InstanceName};

namespace {

constexpr char kBusDaemon[] = "org.freedesktop.DBus";
constexpr char kBusDaemonPath[] = "/org/freedesktop/DBus";

struct ErrorMeaning {
    std::string_view name_prefix;
    std::string_view words;
};

// Tried in order, and the first prefix that fits wins. "Spawn." ends in a dot to cover a whole
// family of names, such as Spawn.ExecFailed. BusFailure picks its extra advice by how these
// prefixes end, so a changed spelling here must be followed there.
constexpr std::array kErrorMeanings{
    ErrorMeaning{"org.freedesktop.DBus.Error.ServiceUnknown", "is not registered for starting on demand"},
    ErrorMeaning{"org.freedesktop.DBus.Error.Spawn.", "could not be started"},
    ErrorMeaning{"org.freedesktop.DBus.Error.NoReply", "did not answer"},
    ErrorMeaning{"org.freedesktop.DBus.Error.Timeout", "did not answer"},
    ErrorMeaning{"org.freedesktop.DBus.Error.NameHasNoOwner", "is not running"},
};

// Result must match the D-Bus type of the reply: bool for NameHasOwner, std::uint32_t for a
// process id. An error reply becomes nullopt, so a name without an owner and a daemon that did not
// answer look alike to the callers.
template <typename Result>
std::optional<Result> AskBusDaemon(sdbus::IConnection& bus, const char* method, const std::string& name)
{
    try {
        const auto daemon = sdbus::createProxy(bus, kBusDaemon, kBusDaemonPath);
        Result result{};
        daemon->callMethod(method).onInterface(kBusDaemon).withArguments(name).storeResultsTo(result);
        return result;
    } catch (const sdbus::Error&) {
        return std::nullopt;
    }
}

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
    // A failed question counts as no owner.
    return AskBusDaemon<bool>(bus, "NameHasOwner", name).value_or(false);
}

std::optional<pid_t> NameOwnerPid(sdbus::IConnection& bus, const std::string& name)
{
    if (const auto pid = AskBusDaemon<std::uint32_t>(bus, "GetConnectionUnixProcessID", name))
        return static_cast<pid_t>(*pid);
    return std::nullopt;
}

std::optional<std::string> RunsElsewhere(sdbus::IConnection& bus, const Server& server)
{
    const auto holder = vlk::SingleInstanceLock::Holder(server.instance_name());
    // An unowned name gives nullopt, which differs from a holder that is set, so a server that has
    // the lock but not its name on this bus is reported. Equal process ids mean it runs here.
    if (!holder || NameOwnerPid(bus, server.bus_name) == holder)
        return std::nullopt;
    return std::string(server.title) + " already runs as process " + std::to_string(*holder) +
           ", but not on this session bus, so a copy started here ends at once: end that process, or use its bus "
           "(DBUS_SESSION_BUS_ADDRESS)";
}

int BusFailure(Output& output, const Server& server, const sdbus::Error& error)
{
    for (const ErrorMeaning& m : kErrorMeanings) {
        if (error.getName().starts_with(m.name_prefix)) {
            std::string text = std::string(server.title) + " " + std::string(m.words);
            if (m.name_prefix.ends_with("ServiceUnknown"))
                text += " (run scripts/install, or '" + std::string(server.program) + " /REGSERVER')";
            text += ": " + error.getMessage();
            // A start can fail because the new copy found the lock held and ended, so the process
            // that holds it is added to the message.
            if (m.name_prefix.ends_with("Spawn.")) {
                if (const auto bus = sdbus::createSessionBusConnection(); const auto why = RunsElsewhere(*bus, server))
                    text += "; " + *why;
            }
            return Fail(output, text, kDeviceFailed);
        }
    }
    // An error outside the table keeps its D-Bus name, the only clue to its kind.
    return Fail(output, std::string(server.title) + ": " + error.getName() + ": " + error.getMessage(),
                kDeviceFailed);
}

}  // namespace zekctl
