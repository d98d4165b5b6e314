#pragma once
// The frame hub's built-in English texts, by number.

#include <cstdint>
#include <string>

#include "lang/resource_table.h"

namespace framehub {

vlk::BuiltinTexts FramehubBuiltinTexts();

// The hub's table, built on first use.
const vlk::ResourceTable& FramehubResources();

// A text up to its first line break.
std::string FirstLine(const std::string& text);

// The name of the hub's single-instance lock: first line of text 102 + " Class".
std::string HubInstanceName();

namespace text {

inline constexpr std::uint32_t kOleFailed = 100;
inline constexpr std::uint32_t kProgId = 102;  // the hub's name at servers, and of its single-instance lock
inline constexpr std::uint32_t kInternalError = 103;
inline constexpr std::uint32_t kDefaultMapping = 105;
inline constexpr std::uint32_t kClientsStillConnected = 106;
inline constexpr std::uint32_t kFrameHub = 109;
inline constexpr std::uint32_t kUnregisterIncomplete = 110;
inline constexpr std::uint32_t kAlreadyRunning = 150;
inline constexpr std::uint32_t kOutOfMemory = 32773;
// The windows' own texts.
inline constexpr std::uint32_t kTrayToolTip = 151;
inline constexpr std::uint32_t kAboutCommand = 153;
inline constexpr std::uint32_t kClientsItem = 154;
inline constexpr std::uint32_t kMappingItem = 155;
inline constexpr std::uint32_t kDestinationItem = 156;
inline constexpr std::uint32_t kCommTypeItem = 157;
inline constexpr std::uint32_t kAboutProgram = 158;
inline constexpr std::uint32_t kUsedModules = 159;
inline constexpr std::uint32_t kVersionNotAvailable = 160;

// Dialogs and menus of the windows.
inline constexpr std::uint32_t kDialogAbout = 100;
inline constexpr std::uint32_t kDialogMain = 102;
inline constexpr std::uint32_t kDialogInfoMapping = 132;
inline constexpr std::uint32_t kMenuTray = 129;
// Static texts of a dialog that have no control id take ids from 65535
// downwards, in the order the dialog shows them.
inline constexpr std::uint32_t kStatic1 = 65535;
inline constexpr std::uint32_t kStatic2 = 65534;
inline constexpr std::uint32_t kStatic3 = 65533;

}  // namespace text
}  // namespace framehub
