// The frame hub's configuration object: its default mapping (the server
// index that new clients are attached to; calling it starts the hub) and the
// list of its clients (only from a running hub).

#include "bus.h"
#include "dbus/clients.h"
#include "framehub/framehub_texts.h"
#include "framehub/server_kinds.h"
#include "support.h"

namespace zekctl {

namespace {

// The server's display name; "" for an index outside the table.
std::string ServerName(std::int32_t index)
{
    if (!framehub::IsServerIndex(index))
        return {};
    const auto& kind = framehub::kServerKinds[static_cast<std::size_t>(index)];
    return framehub::FramehubResources().String(kind.display_text);
}

std::string ServerLine(std::int32_t index)
{
    const std::string name = ServerName(index);
    return std::to_string(index) + (name.empty() ? "" : "\t" + name) + "\n";
}

}  // namespace

int HubDefaultMapping(const Arguments& args, Output& output)
{
    if (args.positional.size() > 1)
        return Fail(output, "hub default-mapping takes at most one server index");
    std::optional<std::int32_t> wanted;
    if (!args.positional.empty()) {
        wanted = ParseInt32(args.positional[0]);
        if (!wanted || !framehub::IsServerIndex(*wanted))
            return Fail(output, "a server index is 0.." + std::to_string(framehub::kServerCount - 1) + ", not '" +
                                    args.positional[0] + "' (6 is the serial line server)");
    }
    const auto bus = OpenSessionBus(output);
    if (!bus)
        return kDeviceFailed;
    try {
        vlkbus::HubConfigClient config(*bus);
        if (wanted && !config.SetDefaultMapping(static_cast<std::int16_t>(*wanted))) {
            // A hub that could not store the default still uses it.
            if (config.GetDefaultMapping() == *wanted)
                return Fail(output,
                            "default mapping " + std::to_string(*wanted) +
                                " set for this run, but not stored: the frame hub cannot write its settings",
                            kSettingsFailed);
            return Fail(output, "the frame hub refused the default mapping " + std::to_string(*wanted), kDeviceFailed);
        }
        output.out = ServerLine(config.GetDefaultMapping());
    } catch (const sdbus::Error& e) {
        return BusFailure(output, kHubServer, e);
    }
    return kOk;
}

int HubClients(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "hub clients takes no arguments");
    const auto bus = OpenSessionBus(output);
    if (!bus)
        return kDeviceFailed;
    try {
        if (!NameHasOwner(*bus, vlkbus::kHubConfigName)) {
            output.err = "the frame hub is not running: it has no clients\n";
            return kOk;
        }
        vlkbus::HubInfoClient info(*bus);
        // id, name, server index and name, then one route: request, answer,
        // destination, comm type (empty fields for a client without routes).
        for (const auto& client : info.ListClients()) {
            const std::string head = std::to_string(client.get<0>()) + "\t" + client.get<1>() + "\t" +
                                     std::to_string(client.get<2>()) + "\t" + ServerName(client.get<2>());
            const auto& routes = client.get<3>();
            if (routes.empty())
                output.out += head + "\t\t\t\t\n";
            for (const auto& r : routes)
                output.out += head + "\t" + std::to_string(r.get<0>()) + "\t" +
                              std::to_string(r.get<1>()) + "\t" + r.get<2>() + "\t" + r.get<3>() + "\n";
        }
    } catch (const sdbus::Error& e) {
        return BusFailure(output, kHubServer, e);
    }
    return kOk;
}

}  // namespace zekctl
