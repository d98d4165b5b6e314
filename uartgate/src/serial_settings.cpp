#include "uartgate/serial_settings.h"

#include <algorithm>
#include <optional>

namespace uartgate {

namespace {

using vlk::RegHive;
using vlk::RegistryKey;
using vlk::RegStatus;

// A key that does not open and a value that cannot be read both end as nullopt, which is what
// sends the callers on to the next hive.
std::optional<std::uint32_t> ReadDword(RegHive hive, const char* name)
{
    RegistryKey key;
    std::uint32_t value = 0;
    if (RegistryKey::Open(hive, kSettingsKey, false, key) != RegStatus::Ok ||
        key.ReadDword(name, value) != RegStatus::Ok)
        return std::nullopt;
    return value;
}

std::optional<std::string> ReadString(RegHive hive, const char* name)
{
    RegistryKey key;
    std::string value;
    if (RegistryKey::Open(hive, kSettingsKey, false, key) != RegStatus::Ok ||
        key.ReadString(name, value) != RegStatus::Ok)
        return std::nullopt;
    return value;
}

bool WriteDword(RegHive hive, const char* name, std::uint32_t value)
{
    RegistryKey key;
    return RegistryKey::Open(hive, kSettingsKey, true, key) == RegStatus::Ok &&
           key.WriteDword(name, value) == RegStatus::Ok;
}

std::string_view Trim(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    // For " ab " first is 1 and last is 2, so two characters remain. The result points into the
    // caller's text.
    return text.substr(first, last - first + 1);
}

}  // namespace

std::int32_t ReadPortIndexSetting()
{
    auto value = ReadDword(RegHive::CurrentUser, kPortValue);
    if (!value)
        value = ReadDword(RegHive::LocalMachine, kPortValue);
    // The bits are taken over as signed, so a stored 0xFFFFFFFF reads as -1, just like no value in
    // either hive.
    return value ? static_cast<std::int32_t>(*value) : -1;
}

bool WritePortIndexSetting(std::int32_t index)
{
    const auto pattern = static_cast<std::uint32_t>(index);
    const bool machine = WriteDword(RegHive::LocalMachine, kPortValue, pattern);
    // A user value is read first, so it must follow as well.
    if (machine && !ReadDword(RegHive::CurrentUser, kPortValue))
        return true;
    // Also the fallback when the machine hive cannot be written; from here on only the user write
    // decides the result.
    return WriteDword(RegHive::CurrentUser, kPortValue, pattern);
}

std::vector<std::string> ReadExtraPortsSetting()
{
    auto value = ReadString(RegHive::CurrentUser, kExtraPortsValue);
    if (!value)
        value = ReadString(RegHive::LocalMachine, kExtraPortsValue);
    return value ? SplitExtraPorts(*value) : std::vector<std::string>();
}

std::string ReadTlsCertificateSetting()
{
    auto value = ReadString(RegHive::CurrentUser, kTlsCertificateValue);
    if (!value)
        value = ReadString(RegHive::LocalMachine, kTlsCertificateValue);
    return value ? std::string(Trim(*value)) : std::string();
}

RegStatus AppendExtraPortSetting(const std::string& port)
{
    std::string joined;
    for (const std::string& path : ReadExtraPortsSetting())
        joined += path + ";";
    joined += port;
    RegistryKey key;
    const RegStatus status = RegistryKey::Open(RegHive::CurrentUser, kSettingsKey, true, key);
    return status == RegStatus::Ok ? key.WriteString(kExtraPortsValue, joined) : status;
}

std::vector<std::string> SplitExtraPorts(std::string_view value)
{
    std::vector<std::string> paths;
    std::string_view rest = value;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        // Without a further semicolon end is npos and substr takes the whole rest. Blank entries
        // drop out: "a; ;b" gives "a" and "b".
        const std::string_view path = Trim(rest.substr(0, end));
        if (!path.empty())
            paths.emplace_back(path);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return paths;
}

std::vector<CSerialPortInfo> ListPorts(const SerialPortRoots& roots)
{
    std::vector<CSerialPortInfo> ports = FindSerialPorts(roots);
    for (const std::string& path : ReadExtraPortsSetting()) {
        const bool known = std::any_of(ports.begin(), ports.end(), [&](const CSerialPortInfo& p) {
            return p.device == path || p.name == path;
        });
        if (!known)
            ports.push_back({path, path, true});
    }
    return ports;
}

}  // namespace uartgate
