/*
 * Tells whether a process has a serial device open by comparing its descriptor links in /proc with
 * the device's resolved path. The answer can also be unknown, and the two callers treat that case
 * differently.
 */
#include "uartgate/line_state.h"

#include <algorithm>
#include <filesystem>

#include "platform/single_instance.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"
#include "uartgate/serial_texts.h"

namespace uartgate {

namespace fs = std::filesystem;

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
        // A descriptor closed meanwhile gives an empty path, which matches nothing.
        if (fs::read_symlink(fd.path(), link_error) == target)
            return true;
    }
    return false;
}

bool HoldsAListedPort(pid_t pid)
{
    const std::vector<CSerialPortInfo> ports = ListPorts();
    // Unknown counts as held, since an empty optional is unequal to false.
    return std::any_of(ports.begin(), ports.end(),
                       [pid](const CSerialPortInfo& port) { return HoldsOpen(pid, port.device) != false; });
}

std::optional<std::size_t> HeldPortIndex(pid_t pid)
{
    const std::vector<CSerialPortInfo> ports = ListPorts();
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (HoldsOpen(pid, ports[i].device) == true)
            return i;
    return std::nullopt;
}

std::optional<pid_t> RunningServer()
{
    return vlk::SingleInstanceLock::Holder(InstanceName());
}

}  // namespace uartgate
