#pragma once
// The serial line server's texts by number (English, built in) and the
// helpers that fill their placeholders.

#include <cstdint>
#include <initializer_list>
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
    kTextOpenOvertaken = 118,
    kTextNetworkPortHint = 119,
    kTextAddPortTip = 120,
    kTextExtraPortsNotWritten = 121,
    kTextNetworkPortTip = 122,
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

// The group that owns the device, whose members may open it ("dialout"
// when the device cannot be read or belongs to root's group).
std::string DeviceGroup(const std::string& device);

// Message 108 for a device that could not be opened; a permission error adds
// the group whose membership gives access to the device.
std::string PortOpenFailureText(const std::string& device, int error);

}  // namespace uartgate
