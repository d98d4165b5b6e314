// The serial line server's port: the list of ports as the server builds it,
// and connecting or disconnecting its line. Calling it starts the server.

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bus.h"
#include "dbus/clients.h"
#include "platform/registry.h"
#include "platform/unique_fd.h"
#include "support.h"
#include "uartgate/line_state.h"
#include "uartgate/net_address.h"
#include "uartgate/net_port.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"
#include "uartgate/serial_texts.h"

namespace zekctl {

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kDefaultBaud = 19200;
constexpr std::int32_t kMaxBaud = 0xFFFF;  // the server takes the rate as a 16-bit number

// The rates that the server's line takes through its 16-bit argument.
std::vector<std::int32_t> UsableBaudRates()
{
    std::vector<std::int32_t> rates;
    for (const std::uint32_t rate : uartgate::SupportedBaudRates())
        if (rate <= static_cast<std::uint32_t>(kMaxBaud))
            rates.push_back(static_cast<std::int32_t>(rate));
    return rates;
}

int CheckBaud(std::int32_t baud, Output& output)
{
    const auto rates = UsableBaudRates();
    if (std::find(rates.begin(), rates.end(), baud) != rates.end())
        return kOk;
    std::string list;
    for (const std::int32_t rate : rates)
        list += (list.empty() ? "" : ", ") + std::to_string(rate);
    return Fail(output, "unsupported baud rate " + std::to_string(baud) + " (the line takes " + list + ")");
}

using uartgate::HoldsOpen;
using ListedPort = uartgate::CSerialPortInfo;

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
    if (error == EACCES || error == EPERM) {
        const auto access = uartgate::ReadDeviceAccess(device);
        return Fail(output, "no permission to use " + device + (access ? ". " + uartgate::PermissionHint(*access) : ""),
                    kDeviceFailed);
    }
    return Fail(output, "cannot use " + device + ": " + std::strerror(error));
}

// Appends the device to the user's "ExtraPorts".
int AddExtraPort(const std::string& device, Output& output)
{
    const vlk::RegStatus status = uartgate::AppendExtraPortSetting(device);
    if (status != vlk::RegStatus::Ok)
        return Fail(output, "cannot add " + device + " to the extra ports: " + vlk::RegStatusText(status),
                    kSettingsFailed);
    Note(output, device + " added to the extra ports of the serial line server");
    return kOk;
}

// A device path made absolute; a network port name as it is.
std::string PortPath(const std::string& word)
{
    return uartgate::IsNetPortName(word) ? word : fs::absolute(word).lexically_normal().string();
}

// Why the network port cannot be opened, found by opening it from here;
// empty when it opens.
std::string NetPortFailure(const std::string& name, std::int32_t baud)
{
    std::string error;
    const auto address = uartgate::ParseNetAddress(name, error);
    if (!address)
        return error;
    const vlk::UniqueFd never(eventfd(0, EFD_CLOEXEC));
    if (const auto port = uartgate::CNetPort::Open(*address, static_cast<std::uint32_t>(baud), never.get(),
                                                   uartgate::ReadTlsCertificateSetting(), error))
        return {};
    return error;
}

// The port that DEVICE|URL|INDEX names; a port not in the list is added to the
// extra ports first (a running server lists it when asked to connect an
// index that it does not know). kOk or the failure's status.
int ChoosePort(const std::string& word, std::size_t& index, ListedPort& port, Output& output)
{
    auto ports = uartgate::ListPorts();
    if (const auto number = ParseInt32(word)) {
        if (*number < 0 || static_cast<std::size_t>(*number) >= ports.size())
            return Fail(output, "there is no port " + word + " (see zekctl line ports)");
        index = static_cast<std::size_t>(*number);
        port = ports[index];
        return kOk;
    }
    const std::string path = PortPath(word);
    if (uartgate::IsNetPortName(path)) {
        std::string error;
        if (!uartgate::ParseNetAddress(path, error))
            return Fail(output, error);
    } else if (const int status = CheckDeviceAccess(path, output); status != kOk) {
        return status;
    }
    if (!FindPort(ports, path)) {
        if (const int status = AddExtraPort(path, output); status != kOk)
            return status;
        ports = uartgate::ListPorts();
    }
    const auto found = FindPort(ports, path);
    if (!found)
        return Fail(output, "cannot list " + path + " as a port", kSettingsFailed);
    index = *found;
    port = ports[index];
    return kOk;
}

// The command name of a process ("minicom"), "" when it cannot be read.
std::string ProcessName(pid_t pid)
{
    std::ifstream comm(fs::path("/proc") / std::to_string(pid) / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The process that holds a lock on the device (flock or fcntl), other than
// the server: /proc/locks lists each lock by the device node's inode
// ("1: FLOCK  ADVISORY  WRITE 4242 00:19:5 0 EOF", the node's file system
// as hex major:minor); a waiter's line ("1: -> FLOCK ...") holds nothing.
std::optional<pid_t> LockHolder(const std::string& device, pid_t server)
{
    struct stat node {};
    if (stat(device.c_str(), &node) != 0)
        return std::nullopt;
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(node.st_dev), minor(node.st_dev),
                  static_cast<unsigned long long>(node.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, inode;
        if (!(fields >> number >> kind >> mode >> access >> pid >> inode) || kind == "->")
            continue;
        const auto holder = ParseInt32(pid);
        if (inode == wanted && holder && *holder > 0 && *holder != server && *holder != getpid())
            return *holder;
    }
    return std::nullopt;
}

// Why the server could not open the device, as far as can be seen from
// here: ": it is in use by process 1234 (minicom)" for the holder of its
// lock; ": it is in use" when the device refuses a new opener (exclusive
// use) and no lock holder is found; a question otherwise.
std::string OpenFailureReason(const std::string& device, pid_t server)
{
    if (const auto holder = LockHolder(device, server)) {
        const std::string name = ProcessName(*holder);
        return ": it is in use by process " + std::to_string(*holder) + (name.empty() ? "" : " (" + name + ")");
    }
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EBUSY)
        return ": it is in use (no process holds its lock; a program may have taken it for itself, or left "
               "it so when it ended while another keeps the device open)";
    if (fd >= 0)
        close(fd);
    return "; is another program using it?";
}

// A port as a connection names it: the name it was chosen by (a by-id name,
// a link) and the device behind it, where the two differ.
std::string ShownDevice(const ListedPort& port)
{
    std::error_code error;
    const fs::path target = fs::canonical(port.device, error);
    const std::string device = error ? port.device : target.string();
    return port.name == device ? device : port.name + " = " + device;
}

int Connect(sdbus::IConnection& bus, std::size_t index, const ListedPort& port, std::int32_t baud,
            bool server_was_running, Output& output)
{
    const std::string& device = port.device;
    vlkbus::SerialClient serial(bus);
    const bool network = uartgate::IsNetPortName(device);
    if (!serial.ZEKConnect(static_cast<std::int16_t>(static_cast<std::uint16_t>(baud)),
                           static_cast<std::int16_t>(index))) {
        if (network) {
            const std::string cause = NetPortFailure(device, baud);
            return Fail(output, "the serial line server could not open " + device + " (port " + std::to_string(index) +
                                    ")" + (cause.empty() ? std::string() : ": " + cause),
                        kDeviceFailed);
        }
        const auto server = NameOwnerPid(bus, kLineServer.bus_name);
        return Fail(output, "the serial line server could not open " + device + " (port " + std::to_string(index) +
                                ")" + OpenFailureReason(device, server.value_or(0)),
                    kDeviceFailed);
    }
    // A server whose "ExtraPorts" were changed otherwise than by appending
    // counts its ports otherwise.
    const auto pid = NameOwnerPid(bus, kLineServer.bus_name);
    if (pid && !network && HoldsOpen(*pid, device) == false) {
        serial.ZEKDisconnect();
        return Fail(output, "the serial line server (process " + std::to_string(*pid) +
                                ") opened another device as port " + std::to_string(index) +
                                ": its port list is older; stop it and connect again",
                    kDeviceFailed);
    }
    if (!server_was_running && pid)
        Note(output, "the serial line server runs as process " + std::to_string(*pid));
    Confirm(output, "connected " + ShownDevice(port) + " (port " + std::to_string(index) + ") at " +
                        std::to_string(baud) + " baud");
    return kOk;
}

// The user's "ExtraPorts" without path; false (after Fail) when they
// cannot be written.
bool RemoveExtraPort(const std::string& path, bool& removed, Output& output)
{
    std::string joined;
    removed = false;
    for (const std::string& p : uartgate::ReadExtraPortsSetting()) {
        if (p == path) {
            removed = true;
            continue;
        }
        joined += (joined.empty() ? "" : ";") + p;
    }
    if (!removed)
        return true;
    vlk::RegistryKey key;
    vlk::RegStatus status = vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, uartgate::kSettingsKey, true, key);
    if (status == vlk::RegStatus::Ok)
        status = key.WriteString(uartgate::kExtraPortsValue, joined);
    if (status != vlk::RegStatus::Ok) {
        Fail(output, "cannot remove " + path + " from the extra ports: " + vlk::RegStatusText(status),
             kSettingsFailed);
        return false;
    }
    return true;
}

}  // namespace

bool SerialLineOpen()
{
    try {
        const auto bus = sdbus::createSessionBusConnection();
        const auto pid = NameOwnerPid(*bus, kLineServer.bus_name);
        return pid && uartgate::HoldsAListedPort(*pid);
    } catch (const sdbus::Error&) {
        return false;
    }
}

int LineForget(const Arguments& args, Output& output)
{
    if (args.positional.size() != 1)
        return Fail(output, "line forget needs one DEVICE or URL");
    const std::string path = PortPath(args.positional[0]);
    bool removed = false;
    if (!RemoveExtraPort(path, removed, output))
        return kSettingsFailed;
    Confirm(output, removed ? path + " is no extra port any more" : path + " was no extra port");
    return kOk;
}

int LinePorts(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "line ports takes no arguments");
    const auto ports = uartgate::ListPorts();
    if (output.terminal && output.verbosity != Verbosity::Quiet && !ports.empty())
        output.out = "index\tdevice\tname\n";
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
        return Fail(output, "line connect needs one DEVICE, URL or INDEX");
    std::int32_t baud = kDefaultBaud;
    if (!OptionalNumber(args, "baud", baud, output))
        return kBadInput;
    if (const int status = CheckBaud(baud, output); status != kOk)
        return status;
    std::size_t index = 0;
    ListedPort port;
    if (const int status = ChoosePort(args.positional[0], index, port, output); status != kOk)
        return status;
    if (!uartgate::IsNetPortName(port.device)) {
        if (const int status = CheckDeviceAccess(port.device, output); status != kOk)
            return status;
    }
    const auto bus = OpenSessionBus(output);
    if (!bus)
        return kDeviceFailed;
    try {
        return Connect(*bus, index, port, baud, NameHasOwner(*bus, kLineServer.bus_name), output);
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
        Confirm(output, "the serial line server is not running");
        return kOk;
    }
    try {
        vlkbus::SerialClient serial(*bus);
        serial.ZEKDisconnect();
    } catch (const sdbus::Error& e) {
        return BusFailure(output, kLineServer, e);
    }
    Confirm(output, "disconnected");
    return kOk;
}

}  // namespace zekctl
