// What the serial line server reads of the machine's ttys, of any bytes:
// a kernel uevent from the netlink socket (its fields in any order say the
// same, and one that names a tty's addition is one), and the port list
// read from a sysfs tree of any shape: every listed port has a device in
// sysfs, no 8250 port of unknown type is listed, the list is in natural
// order of the names, and a port with a by-id name is listed by it.
//
// Input: the uevent up to the first 0xFF byte, then the tree: three bytes a
// tty (its family, its number, its flags), at most kTtys of them.

#include <linux/serial_core.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "uartgate/serial_port.h"

namespace fuzzcheck {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kTtys = 8;
constexpr const char* kFamilies[] = {"ttyS", "ttyUSB", "ttyACM", "tty"};

struct Tty {
    std::string name;
    bool device = false;     // sysfs has its device link
    bool typed = false;      // sysfs has its UART type
    int type = 0;
    bool by_id = false;      // /dev/serial/by-id names it
};

std::vector<std::string> Fields(std::string_view event)
{
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < event.size();) {
        const std::size_t end = std::min(event.find('\0', at), event.size());
        fields.emplace_back(event.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

std::string Joined(const std::vector<std::string>& fields)
{
    std::string out;
    for (const std::string& field : fields)
        out += field + '\0';
    return out;
}

std::map<std::string, Tty> Ttys(std::span<const std::uint8_t> bytes)
{
    std::map<std::string, Tty> ttys;
    for (std::size_t at = 0; at + 3 <= bytes.size() && ttys.size() < kTtys; at += 3) {
        Tty tty;
        tty.name = std::string(kFamilies[bytes[at] % 4]) + std::to_string(bytes[at + 1] % 24);
        const std::uint8_t flags = bytes[at + 2];
        tty.device = flags & 1;
        tty.typed = flags & 2;
        tty.type = (flags >> 2) & 7;
        tty.by_id = flags & 32;
        ttys.emplace(tty.name, tty);
    }
    return ttys;
}

// Natural order: the name's stem, then its number.
bool NaturalLess(const std::string& a, const std::string& b)
{
    const auto split = [](const std::string& name) {
        std::size_t digits = name.size();
        while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
            --digits;
        return std::make_pair(name.substr(0, digits),
                              digits == name.size() ? -1L : std::stol(name.substr(digits)));
    };
    return split(a) < split(b);
}

uartgate::SerialPortRoots MakeTree(const fs::path& root, const std::map<std::string, Tty>& ttys)
{
    std::error_code ec;
    fs::remove_all(root, ec);
    const uartgate::SerialPortRoots roots{root / "sys", root / "dev", root / "by-id"};
    for (const fs::path& folder : {roots.sys_class_tty, roots.dev, roots.by_id})
        fs::create_directories(folder, ec);
    for (const auto& [name, tty] : ttys) {
        fs::create_directories(roots.sys_class_tty / name, ec);
        if (tty.device)
            fs::create_directory(roots.sys_class_tty / name / "device", ec);
        if (tty.typed)
            std::ofstream(roots.sys_class_tty / name / "type") << tty.type << "\n";
        std::ofstream(roots.dev / name) << "";  // no tty: its UART type cannot be asked
        if (tty.by_id)
            fs::create_symlink(roots.dev / name, roots.by_id / ("usb-" + name), ec);
    }
    return roots;
}

// The tree of this process, gone with it.
struct TreeRoot {
    const fs::path path = fs::temp_directory_path() / ("vlk-tty-fuzz-" + std::to_string(::getpid()));
    ~TreeRoot()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

std::string CheckTtyPorts(Input input)
{
    const std::string_view all(reinterpret_cast<const char*>(input.data()), input.size());
    const std::size_t split = std::min(all.find('\xff'), all.size());
    const std::string_view event = all.substr(0, split);

    std::vector<std::string> fields = Fields(event);
    const bool change = uartgate::IsTtyChange(event);
    std::reverse(fields.begin(), fields.end());
    if (uartgate::IsTtyChange(Joined(fields)) != change)
        return "the order of a uevent's fields changed its meaning";
    fields.push_back("SUBSYSTEM=tty");
    fields.push_back("ACTION=add");
    if (!uartgate::IsTtyChange(Joined(fields)))
        return "the addition of a tty was not taken for one";

    static const TreeRoot root;
    const auto ttys = Ttys(input.subspan(std::min(split + 1, input.size())));
    const uartgate::SerialPortRoots roots = MakeTree(root.path, ttys);
    const std::vector<uartgate::SerialPortInfo> ports = uartgate::FindSerialPorts(roots);

    std::vector<std::string> expected;
    for (const auto& [name, tty] : ttys) {
        const bool phantom = name.starts_with("ttyS") && tty.typed && tty.type == PORT_UNKNOWN;
        if (tty.device && !phantom)
            expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end(), NaturalLess);
    if (ports.size() != expected.size())
        return "the port list holds other ports than sysfs has";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const Tty& tty = ttys.at(expected[i]);
        if (ports[i].device != (roots.dev / tty.name).string())
            return "the port list is not in natural order, or names another device";
        const fs::path name = tty.by_id ? roots.by_id / ("usb-" + tty.name) : roots.dev / tty.name;
        if (ports[i].name != name.string())
            return "a port is not listed by its by-id name";
    }
    return {};
}

}  // namespace fuzzcheck
