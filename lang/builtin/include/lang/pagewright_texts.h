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

// Strings of the driver.
inline constexpr std::uint32_t kJobName = 102;
inline constexpr std::uint32_t kDefaultPageHeader = 103;
inline constexpr std::uint32_t kDefaultPageFooter = 104;
inline constexpr std::uint32_t kPageOf = 105;
inline constexpr std::uint32_t kVersionLine = 106;
inline constexpr std::uint32_t kFontStylesTab = 107;
inline constexpr std::uint32_t kMarginsTab = 108;
inline constexpr std::uint32_t kPrintCaption = 109;
inline constexpr std::uint32_t kCannotCreateFile = 110;
inline constexpr std::uint32_t kPreviewCaption = 111;
inline constexpr std::uint32_t kPrintDate = 112;
inline constexpr std::uint32_t kTextFileFilter = 113;
// Texts the driver needs beyond its resources: the range message of a
// number field (with the two limits), the message for a page that leaves
// no room for the table, the message for a print job that could not
// start, and the file filter of printing to a PDF file.
inline constexpr std::uint32_t kRangeMessage = 120;
inline constexpr std::uint32_t kNoRoomMessage = 121;
inline constexpr std::uint32_t kPrintFailedMessage = 122;
inline constexpr std::uint32_t kPdfFileFilter = 123;

// The driver's dialogs: the page setup's two tabs, the page setup, the
// print dialog.
inline constexpr std::uint32_t kDialogFontStyles = 103;
inline constexpr std::uint32_t kDialogMargins = 104;
inline constexpr std::uint32_t kDialogPageSetup = 105;
inline constexpr std::uint32_t kDialogPrintList = 145;

// The preview frame's menu, the titles of its popups and its commands
// beside "&Print..." (57607).
inline constexpr std::uint32_t kMenuPreview = 128;
inline constexpr std::uint32_t kPopupFile = 0x8001;
inline constexpr std::uint32_t kPopupView = 0x8002;
inline constexpr std::uint32_t kPreviewClose = 58112;
inline constexpr std::uint32_t kPreviewNext = 58113;
inline constexpr std::uint32_t kPreviewPrevious = 58114;
inline constexpr std::uint32_t kPreviewZoomIn = 58117;
inline constexpr std::uint32_t kPreviewZoomOut = 58118;
inline constexpr std::uint32_t kPreviewFitWidth = 58120;
inline constexpr std::uint32_t kPreviewFitPage = 58121;
inline constexpr std::uint32_t kPreviewFirst = 58122;
inline constexpr std::uint32_t kPreviewLast = 58123;

// Static texts of a dialog that have no control id take ids from 65535
// downwards, in the order the dialog shows them.
inline constexpr std::uint32_t kStatic1 = 65535;
inline constexpr std::uint32_t kStatic2 = 65534;
inline constexpr std::uint32_t kStatic3 = 65533;

}  // namespace pagewright_text
}  // namespace vlk
