#pragma once
// The print driver's built-in English texts and its resource table (a
// language pack may replace texts of it).

#include <cstdint>

#include "lang/resource_table.h"

namespace vlk {

BuiltinTexts PagewrightBuiltinTexts();

// The print driver's table. Choose a pack (UsePack) before the driver's
// dialogs read texts.
ResourceTable& PagewrightResources();

namespace pagewright_text {

// The preview frame's menu and the title of its one popup ("&File").
inline constexpr std::uint32_t kMenuPreview = 128;
inline constexpr std::uint32_t kPopupFile = 0x8001;

// Static texts of a dialog that have no control id take ids from 65535
// downwards, in the order the dialog shows them.
inline constexpr std::uint32_t kStatic1 = 65535;
inline constexpr std::uint32_t kStatic2 = 65534;
inline constexpr std::uint32_t kStatic3 = 65533;

}  // namespace pagewright_text
}  // namespace vlk
