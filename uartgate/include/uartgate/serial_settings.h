#pragma once
// The serial line server's settings key "Software\VLK\ZEK_Serial\Settings".
//
// The key belongs under the machine hive, which only root may write. The
// port index is written there when possible, and under the same key of the
// user hive when that fails or when the user hive holds the value already;
// reading prefers the user hive's value, so a user always reads back what
// was last written for them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "uartgate/serial_port.h"

namespace uartgate {

inline constexpr char kSettingsKey[] = "Software\\VLK\\ZEK_Serial\\Settings";
inline constexpr char kPortValue[] = "PORT";
inline constexpr char kExtraPortsValue[] = "ExtraPorts";
inline constexpr char kTlsCertificateValue[] = "TlsCertificate";

// The stored port index; -1 when none can be read.
std::int32_t ReadPortIndexSetting();

// Stores the port index (-1 as its 32-bit pattern). False when neither hive
// could take it.
bool WritePortIndexSetting(std::int32_t index);

// The device paths of "ExtraPorts" (a string, paths separated by ';'), from
// the user hive when it has the value, else from the machine hive.
std::vector<std::string> ReadExtraPortsSetting();

// "TlsCertificate": the PEM file of the certificate that network ports over
// TLS trust alone (pinned), from the user hive when it has the value, else
// from the machine hive; empty when neither has one (the system's CA store
// is trusted then).
std::string ReadTlsCertificateSetting();

// Appends a device path or network port name to the user's "ExtraPorts"
// (starting from the list in effect, since the user's value replaces the
// machine's). The registry's status: Ok when written.
vlk::RegStatus AppendExtraPortSetting(const std::string& port);

// The port list as the serial line server numbers it, the indexes its
// clients name: the machine's serial devices (below roots), then each extra
// port that is none of them (by device or shown name), marked extra.
std::vector<CSerialPortInfo> ListPorts(const SerialPortRoots& roots = {});

// The paths of an "ExtraPorts" value: split at ';', blanks (space, tab, CR,
// LF) around each path and empty entries dropped.
std::vector<std::string> SplitExtraPorts(std::string_view value);

}  // namespace uartgate
