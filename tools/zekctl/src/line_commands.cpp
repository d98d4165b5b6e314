// The serial line server's port: the list of ports as the server builds it,
// and connecting or disconnecting its line. Calling it starts the server.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "bus.h"
#include "dbus/clients.h"
#include "platform/registry.h"
#include "support.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"

namespace zekctl {

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kDefaultBaud = 19200;
constexpr std::int32_t kMaxBaud = 0xFFFF;  // the server takes the rate as a 16-bit number

struct ListedPort {
    std::string device;  // the path that is opened
    std::string name;    // the path shown
    bool extra = false;  // from the "ExtraPorts" setting
};

// The machine's serial devices, then the extra ports that are not among
// them: the list, and so the indexes, that the server builds when it starts.
std::vector<ListedPort> PortList()
{
    std::vector<ListedPort> ports;
    for (const auto& port : uartgate::FindSerialPorts())
        ports.push_back({port.device, port.name, false});
    for (const std::string& path : uartgate::ReadExtraPortsSetting()) {
        const bool known = std::any_of(ports.begin(), ports.end(),
                                       [&](const ListedPort& p) { return p.device == path || p.name == path; });
        if (!known)
            ports.push_back({path, path, true});
    }
    return ports;
}

std::optional<std::size_t> FindPort(const std::vector<ListedPort>& ports, const std::string& path)
{
    const auto it = std::find_if(ports.begin(), ports.end(),
                                 [&](const ListedPort& p) { return p.device == path || p.name == path; });
    if (it == ports.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - ports.begin());
}

// The device must exist and be readable and writable for this user.
int CheckDeviceAccess(const std::string& device, Output& output)
{
    if (access(device.c_str(), R_OK | W_OK) == 0)
        return kOk;
    const int error = errno;
    if (error == EACCES || error == EPERM)
        return Fail(output, "no permission to use " + device +
                                ": add your user to the group of the device (dialout: 'sudo adduser $USER "
                                "dialout', then log in again)",
                    kDeviceFailed);
    return Fail(output, "cannot use " + device + ": " + std::strerror(error));
}

// Appends the device to the user's "ExtraPorts". The user's value replaces
// the machine's, so it starts from the list in effect.
int AddExtraPort(const std::string& device, Output& output)
{
    std::string joined;
    for (const std::string& path : uartgate::ReadExtraPortsSetting())
        joined += path + ";";
    joined += device;
    vlk::RegistryKey key;
    vlk::RegStatus status = vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, uartgate::kSettingsKey, true, key);
    if (status == vlk::RegStatus::Ok)
        status = key.WriteString(uartgate::kExtraPortsValue, joined);
    if (status != vlk::RegStatus::Ok)
        return Fail(output, "cannot add " + device + " to the extra ports: " + vlk::RegStatusText(status),
                    kSettingsFailed);
    Note(output, device + " added to the extra ports of the serial line server");
    return kOk;
}

// The port that DEVICE|INDEX names; a device not in the list is added to the
// extra ports first (*added tells). kOk or the failure's status.
int ChoosePort(const std::string& word, std::size_t& index, std::string& device, bool& added, Output& output)
{
    auto ports = PortList();
    added = false;
    if (const auto number = ParseInt32(word)) {
        if (*number < 0 || static_cast<std::size_t>(*number) >= ports.size())
            return Fail(output, "there is no port " + word + " (see zekctl line ports)");
        index = static_cast<std::size_t>(*number);
        device = ports[index].device;
        return kOk;
    }
    const std::string path = fs::absolute(word).lexically_normal().string();
    if (const int status = CheckDeviceAccess(path, output); status != kOk)
        return status;
    if (!FindPort(ports, path)) {
        if (const int status = AddExtraPort(path, output); status != kOk)
            return status;
        added = true;
        ports = PortList();
    }
    const auto found = FindPort(ports, path);
    if (!found)
        return Fail(output, "cannot list " + path + " as a port", kSettingsFailed);
    index = *found;
    device = ports[index].device;
    return kOk;
}

// Whether the process holds the device open; nullopt when its descriptors
// cannot be read.
std::optional<bool> HoldsOpen(pid_t pid, const std::string& device)
{
    std::error_code error;
    const fs::path target = fs::canonical(device, error);
    if (error)
        return std::nullopt;
    fs::directory_iterator fds(fs::path("/proc") / std::to_string(pid) / "fd", error);
    if (error)
        return std::nullopt;
    for (const auto& fd : fds) {
        std::error_code link_error;
        if (fs::read_symlink(fd.path(), link_error) == target)
            return true;
    }
    return false;
}

int Connect(sdbus::IConnection& bus, std::size_t index, const std::string& device, std::int32_t baud,
            bool server_was_running, Output& output)
{
    vlkbus::SerialClient serial(bus);
    if (!serial.ZEKConnect(static_cast<std::int16_t>(static_cast<std::uint16_t>(baud)),
                           static_cast<std::int16_t>(index)))
        return Fail(output, "the serial line server could not open " + device + " (port " + std::to_string(index) +
                                "); is another program using it?",
                    kDeviceFailed);
    // A server started before the list changed counts its ports otherwise.
    const auto pid = NameOwnerPid(bus, kLineServer.bus_name);
    if (pid && HoldsOpen(*pid, device) == false) {
        serial.ZEKDisconnect();
        return Fail(output, "the serial line server (process " + std::to_string(*pid) +
                                ") opened another device as port " + std::to_string(index) +
                                ": its port list is older; stop it and connect again",
                    kDeviceFailed);
    }
    if (!server_was_running && pid)
        Note(output, "the serial line server runs as process " + std::to_string(*pid));
    output.out = "connected " + device + " (port " + std::to_string(index) + ") at " + std::to_string(baud) +
                 " baud\n";
    return kOk;
}

}  // namespace

int LinePorts(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "line ports takes no arguments");
    const auto ports = PortList();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const ListedPort& p = ports[i];
        output.out += std::to_string(i) + "\t" + p.device + "\t" + (p.extra ? "extra port" : p.name) + "\n";
    }
    if (ports.empty())
        Note(output, "no serial ports; name a device with zekctl line connect DEVICE");
    return kOk;
}

int LineConnect(const Arguments& args, Output& output)
{
    if (args.positional.size() != 1)
        return Fail(output, "line connect needs one DEVICE or INDEX");
    std::int32_t baud = kDefaultBaud;
    if (!OptionalNumber(args, "baud", baud, output))
        return kBadInput;
    if (baud <= 0 || baud > kMaxBaud)
        return Fail(output, "--baud must be 1.." + std::to_string(kMaxBaud) + ", not " + std::to_string(baud));
    std::size_t index = 0;
    std::string device;
    bool added = false;
    if (const int status = ChoosePort(args.positional[0], index, device, added, output); status != kOk)
        return status;
    if (const int status = CheckDeviceAccess(device, output); status != kOk)
        return status;
    const auto bus = OpenSessionBus(output);
    if (!bus)
        return kDeviceFailed;
    try {
        const bool running = NameHasOwner(*bus, kLineServer.bus_name);
        if (added && running) {
            const auto pid = NameOwnerPid(*bus, kLineServer.bus_name);
            return Fail(output, device + " is an extra port now, but the serial line server (process " +
                                    (pid ? std::to_string(*pid) : std::string("?")) +
                                    ") reads its ports when it starts: stop it and connect again",
                        kDeviceFailed);
        }
        return Connect(*bus, index, device, baud, running, output);
    } catch (const sdbus::Error& e) {
        return BusFailure(output, kLineServer, e);
    }
}

int LineDisconnect(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "line disconnect takes no arguments");
    const auto bus = OpenSessionBus(output);
    if (!bus)
        return kDeviceFailed;
    if (!NameHasOwner(*bus, kLineServer.bus_name)) {
        output.out = "the serial line server is not running\n";
        return kOk;
    }
    try {
        vlkbus::SerialClient serial(*bus);
        serial.ZEKDisconnect();
    } catch (const sdbus::Error& e) {
        return BusFailure(output, kLineServer, e);
    }
    output.out = "disconnected\n";
    return kOk;
}

}  // namespace zekctl
