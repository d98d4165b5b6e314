// The frame hub's configuration object: its default mapping (the server
// index that new clients are attached to). Calling it starts the hub.

#include "bus.h"
#include "dbus/clients.h"
#include "framehub/framehub_texts.h"
#include "framehub/server_kinds.h"
#include "support.h"

namespace zekctl {

namespace {

std::string ServerLine(std::int32_t index)
{
    std::string line = std::to_string(index);
    if (framehub::IsServerIndex(index)) {
        const auto& kind = framehub::kServerKinds[static_cast<std::size_t>(index)];
        line += "\t" + framehub::FramehubResources().String(kind.display_text);
    }
    return line + "\n";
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
        if (wanted && !config.SetDefaultMapping(static_cast<std::int16_t>(*wanted)))
            return Fail(output, "the frame hub refused the default mapping " + std::to_string(*wanted), kDeviceFailed);
        output.out = ServerLine(config.GetDefaultMapping());
    } catch (const sdbus::Error& e) {
        return BusFailure(output, kHubServer, e);
    }
    return kOk;
}

}  // namespace zekctl
