#pragma once
// The serial line server's texts by number (English, built in) and the
// helpers that fill their placeholders.

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "lang/resource_table.h"

namespace uartgate {

enum TextId : std::uint32_t {
    kTextBusFailed = 100,
    kTextAboutMenu = 101,
    kTextServerClass = 102,
    kTextAlreadyRunning = 103,
    kTextClientsConnected = 105,
    kTextSelectPort = 106,
    kTextPortIndexOutOfRange = 107,
    kTextOpenFailed = 108,
    kTextPortParameters = 109,
    kTextReceiveThread = 110,
    kTextUnknownSystemError = 111,
    kTextPermissionHint = 112,
    // The window's own texts.
    kTextTrayToolTip = 113,
    kTextAboutVersion = 114,
    kTextUsedModules = 115,
    kTextVersionNotAvailable = 116,
    kTextQuestion = 117,
    kTextPermissionLogInAgain = 118,
    kTextPermissionNoGroup = 119,
    kTextPermissionMode = 120,
    kTextOpenOvertaken = 121,
    kTextNetworkPortHint = 122,
    kTextAddPortTip = 123,
    kTextExtraPortsNotWritten = 124,
    kTextNetworkPortTip = 125,
};

// Dialogs and menus of the window; captions are control 0, static texts
// without a control id count down from 65535 in the order shown.
inline constexpr std::uint32_t kDialogAbout = 100;
inline constexpr std::uint32_t kDialogMain = 102;
inline constexpr std::uint32_t kMenuTray = 131;
inline constexpr std::uint32_t kStaticPortSettings = 65535;
inline constexpr std::uint32_t kStaticPort = 65534;
inline constexpr std::uint32_t kStaticNetworkPort = 65533;

// The table of this program (the servers load no language pack).
const vlk::ResourceTable& Texts();

// The text with number id, each %s, %d or %lu in it replaced by the next
// argument in order. Texts are never used as printf formats, so a text from
// a language pack cannot read or write beyond its arguments.
std::string FormatText(TextId id, std::initializer_list<std::string_view> args = {});

// The system's text for an errno value; "Unknown System Error <code>" when
// the system has none.
std::string SystemErrorText(int code);

// The name of the server's single-instance lock: first line of text 102 + " Class".
std::string InstanceName();

// Who may open a device, and where this user stands.
struct DeviceAccess {
    mode_t mode = 0;          // the node's type and permission bits
    std::string owner;        // names, or numbers where the system has none
    std::string group;
    bool group_id_zero = false;  // root's group, which users are not put in
    bool group_active = false;   // this process runs with the group
    bool group_listed = false;   // the user is a member in the group database
    std::string user;            // this user's name
};

// The facts for a device; nullopt when it cannot be looked at.
std::optional<DeviceAccess> ReadDeviceAccess(const std::string& device);

// What lets this user open a device that refused them: joining the device's
// group; logging in again when the user is in it but this session started
// before; the installation's udev rule when the device lets no group of
// users read and write it; else the mode that keeps the user out.
std::string PermissionHint(const DeviceAccess& access);

// Message 108 for a device that could not be opened; a permission error adds
// the hint that fits the device (PermissionHint).
std::string PortOpenFailureText(const std::string& device, int error);

}  // namespace uartgate
