#pragma once
// The main program's built-in German texts and the process-wide resource
// table that serves them (a language pack may replace texts of it).

#include <cstdint>

#include "lang/resource_table.h"

namespace vlk {

BuiltinTexts ZekBuiltinTexts();

// The main program's table. Choose a pack (UsePack) during start-up, before
// other threads read texts; lookups are read-only afterwards.
ResourceTable& ZekResources();

// Keys of texts that have no number of their own in the resources.
namespace zek_text {

// Popup menus have no command id: a popup's title is keyed by its menu and
// kPopupBase + its place in the menu resource (1, 2, ... depth first).
inline constexpr std::uint32_t kPopupBase = 0x8000;
inline constexpr std::uint32_t kMenuFrame = 128;     // the frame's menu
inline constexpr std::uint32_t kMenuToolbars = 131;  // toolbar context menu
inline constexpr std::uint32_t kPopupDatei = kPopupBase + 1;
inline constexpr std::uint32_t kPopupEinstellungen = kPopupBase + 2;
inline constexpr std::uint32_t kPopupRelais = kPopupBase + 3;
inline constexpr std::uint32_t kPopupPcParameter = kPopupBase + 4;
inline constexpr std::uint32_t kPopupView = kPopupBase + 5;
inline constexpr std::uint32_t kPopupToolbars = kPopupBase + 6;
inline constexpr std::uint32_t kPopupWindow = kPopupBase + 7;
inline constexpr std::uint32_t kPopupHelp = kPopupBase + 8;
// The handheld's commands have no menu in the resources; the program adds
// one after "PC Parameter" (its entries take the first lines of the
// commands' strings).
inline constexpr std::uint32_t kPopupPalm = kPopupBase + 9;

// Framework commands that the frame's menu holds without a number of the
// program's own.
inline constexpr std::uint32_t kCmdAppExit = 57665;
inline constexpr std::uint32_t kCmdWindowArrange = 57649;
inline constexpr std::uint32_t kCmdWindowCascade = 57650;
inline constexpr std::uint32_t kCmdWindowTile = 57651;
inline constexpr std::uint32_t kCmdViewStatusBar = 59393;

// Static texts of a dialog that have no control id take ids from 65535
// downwards, in the order the dialog shows them.
inline constexpr std::uint32_t kStatic1 = 65535;
inline constexpr std::uint32_t kStatic2 = 65534;

// The status line's text while nothing else is shown.
inline constexpr std::uint32_t kIdleMessage = 57345;

// The folder browser's messages, each with the path as its one argument:
// create a missing folder (yes/no), an invalid name, a failed creation.
inline constexpr std::uint32_t kAskCreateFolder = 10001;
inline constexpr std::uint32_t kInvalidFolderName = 10002;
inline constexpr std::uint32_t kFolderCreationFailed = 10003;

// Saving a set under the name of another open set is refused; a file that
// cannot be written is reported with its path and the system's reason.
inline constexpr std::uint32_t kSetNameTaken = 57371;
inline constexpr std::uint32_t kFileNotSaved = 57372;

// The status line while the relay works: connecting through a library
// (its file name), reading and writing the parameters, reading the trip
// values; and a write whose read-back differs from what was sent.
inline constexpr std::uint32_t kStepConnecting = 57390;
inline constexpr std::uint32_t kStepReading = 57391;
inline constexpr std::uint32_t kStepWriting = 57392;
inline constexpr std::uint32_t kStepReadingTripValues = 57393;
inline constexpr std::uint32_t kReadBackDiffers = 57394;
// After a write that failed: the relay does not take that set later (the
// system never sends a request once its caller has given up), though it
// may have taken it before the answer was lost.
inline constexpr std::uint32_t kWriteNotTakenLater = 57701;

// The handheld: a set whose name cannot be a file name in a folder (its
// name), a file that exists already (its path), and the command that
// chooses the handheld's folder with its prompt.
inline constexpr std::uint32_t kUnsafeSetName = 57395;
inline constexpr std::uint32_t kAskReplaceFile = 57396;
inline constexpr std::uint32_t kPalmFolderPrompt = 57397;
inline constexpr std::uint32_t kCmdPalmFolder = 2872;

// The tripping-curve window: its command, title (the set's title), plots,
// note for a characteristic without a curve (its name), print and PDF
// buttons, axes and the mark of the trip record's currents.
inline constexpr std::uint32_t kCmdCurve = 2873;
inline constexpr std::uint32_t kCurveTitle = 57399;
inline constexpr std::uint32_t kCurvePhase = 57400;
inline constexpr std::uint32_t kCurveEarth = 57401;
inline constexpr std::uint32_t kCurveNoCurve = 57402;
inline constexpr std::uint32_t kCurvePrint = 57403;
inline constexpr std::uint32_t kCurvePdf = 57404;
inline constexpr std::uint32_t kCurveTime = 57405;
inline constexpr std::uint32_t kCurveAmperes = 57406;
inline constexpr std::uint32_t kCurveMultiples = 57407;
inline constexpr std::uint32_t kCurveTrip = 57408;
// The table of a view as comma-separated values.
inline constexpr std::uint32_t kCmdCsvExport = 2874;
// Comparing two sets: the tree's context menu entry and the window's title
// (the two sets' names).
inline constexpr std::uint32_t kCompareWith = 57412;
inline constexpr std::uint32_t kCompareTitle = 57413;
// A write to the relay refused because the write password cannot be read
// (what could not be read).
inline constexpr std::uint32_t kWritePasswordUnreadable = 57414;
// A change of the I>> stage refused because the I>> password cannot be read
// (what could not be read).
inline constexpr std::uint32_t kIGrPasswordUnreadable = 57430;
// A file of the recent-file list that is not there any more (its path).
inline constexpr std::uint32_t kRecentFileGone = 57415;
// Closing the main window while the relay works.
inline constexpr std::uint32_t kRelayStillWorking = 57416;
// The trip view after a new range type whose read failed.
inline constexpr std::uint32_t kTripValuesDropped = 57417;
// Settings records that cannot be stored now and wait (the reason), and a
// record that could not be kept at all (the reason).
inline constexpr std::uint32_t kRecordsPending = 57460;
inline constexpr std::uint32_t kRecordLost = 57461;
// The records window (Relais > Protokoll...): its command, title, filters,
// columns, buttons, the words of the operations and results (in the order
// of records::Operation and records::Result), the device line (label,
// version, hardware type, library, port), the as-left report and the
// message when the records cannot be read (the reason).
inline constexpr std::uint32_t kCmdRecords = 2891;
inline constexpr std::uint32_t kRecordsTitle = 57462;
inline constexpr std::uint32_t kRecordsBay = 57463;
inline constexpr std::uint32_t kRecordsSet = 57464;
inline constexpr std::uint32_t kRecordsUser = 57465;
inline constexpr std::uint32_t kRecordsFrom = 57466;
inline constexpr std::uint32_t kRecordsUntil = 57467;
inline constexpr std::uint32_t kRecordsOperation = 57468;
inline constexpr std::uint32_t kRecordsSearch = 57469;
inline constexpr std::uint32_t kRecordsTime = 57470;
inline constexpr std::uint32_t kRecordsResult = 57471;
inline constexpr std::uint32_t kRecordsFile = 57472;
inline constexpr std::uint32_t kRecordsNote = 57473;
inline constexpr std::uint32_t kRecordsApply = 57474;
inline constexpr std::uint32_t kRecordsPrint = 57475;
inline constexpr std::uint32_t kRecordsCsv = 57476;
inline constexpr std::uint32_t kRecordsAll = 57477;
inline constexpr std::uint32_t kRecordsAsFound = 57478;
inline constexpr std::uint32_t kRecordsAsLeft = 57479;
inline constexpr std::uint32_t kRecordsOpRead = 57480;
inline constexpr std::uint32_t kRecordsOpWrite = 57481;
inline constexpr std::uint32_t kRecordsOpFetch = 57482;
inline constexpr std::uint32_t kRecordsOpStore = 57483;
inline constexpr std::uint32_t kRecordsOpTrip = 57484;
inline constexpr std::uint32_t kRecordsOk = 57485;
inline constexpr std::uint32_t kRecordsFailed = 57486;
inline constexpr std::uint32_t kRecordsReadBackDiffers = 57487;
inline constexpr std::uint32_t kRecordsDevice = 57488;
inline constexpr std::uint32_t kRecordsReportTitle = 57489;
inline constexpr std::uint32_t kRecordsReportChanged = 57520;
inline constexpr std::uint32_t kRecordsVerified = 57521;
inline constexpr std::uint32_t kRecordsNotVerified = 57522;
inline constexpr std::uint32_t kRecordsUnreadable = 57523;
inline constexpr std::uint32_t kRecordsRefresh = 57524;
inline constexpr std::uint32_t kRecordsWho = 57525;
inline constexpr std::uint32_t kRecordsDeviceWord = 57526;
// The rated current's name on a set of the relative range ("Nennstrom relativ").
inline constexpr std::uint32_t kRelativeRangeSuffix = 57436;
// A PC parameter file that cannot be opened: its path and the reason.
inline constexpr std::uint32_t kCannotOpenFile = 57437;

// Why a relay operation failed: the relay does not answer, the line is not
// connected, the serial line server or the frame hub is gone, the relay
// answered with an error (its code number).
inline constexpr std::uint32_t kFaultRelaySilent = 57440;
inline constexpr std::uint32_t kFaultLineNotConnected = 57441;
inline constexpr std::uint32_t kFaultLineServerGone = 57442;
inline constexpr std::uint32_t kFaultHubGone = 57443;
inline constexpr std::uint32_t kFaultRelayAnswered = 57444;
// A read of the relay's parameters that failed (its cause), with the
// offer to read again; a write's cause line (the cause); what the relay
// holds after a write that failed: the new set, the old one, or unknown (the
// read-back's cause); a write taken whose read-back failed (the cause).
inline constexpr std::uint32_t kReadFailed = 57445;
inline constexpr std::uint32_t kFaultCause = 57446;
inline constexpr std::uint32_t kRelayHoldsNewSet = 57447;
inline constexpr std::uint32_t kRelayHoldsOldSet = 57448;
inline constexpr std::uint32_t kRelayHoldsUnknown = 57449;
inline constexpr std::uint32_t kWrittenReadBackFailed = 57450;
// Storing the relay's set before any was read.
inline constexpr std::uint32_t kNothingRead = 57451;
// The status line after connecting: the library that answered.
inline constexpr std::uint32_t kConnectedThrough = 57452;
// A PC file fetched into the relay's set that differs in the I>> rows
// while the I>> permission is off: asked for, and kept without it.
inline constexpr std::uint32_t kIGrRowsKept = 57453;
// A PC file fetched into a relay's set that was never read, refused
// without the I>> password (the relay's I>> rows are not known).
inline constexpr std::uint32_t kIGrRowsUnknown = 57458;
// The write password's dialog refused because the password cannot be read
// (what could not be read).
inline constexpr std::uint32_t kWritePasswordNotChanged = 57456;
// The note of the relay's parameter window whose read failed (the cause).
inline constexpr std::uint32_t kReadFailedNote = 57457;
// Refreshing a changed set replaces the changes with the relay's set (yes/no).
inline constexpr std::uint32_t kRefreshDiscards = 57455;
// Reads the active window's parameters or trip values from the relay again.
inline constexpr std::uint32_t kCmdRefresh = 2880;
// The coordination window: its command, title, the messages of too few
// sets and of a ratio (the set's name or the text typed), its controls, the
// table's columns and verdicts (the current where the upstream relay trips
// alone), the primary unit, the page's date and margin lines, the CSV
// button and a ratio that cannot be stored (the reason).
inline constexpr std::uint32_t kCmdCoordination = 2890;
inline constexpr std::uint32_t kCoordTitle = 57490;
inline constexpr std::uint32_t kCoordNeedsTwo = 57491;
inline constexpr std::uint32_t kCoordRatioPrompt = 57492;
inline constexpr std::uint32_t kCoordRatioNotANumber = 57493;
inline constexpr std::uint32_t kCoordRatioNotPositive = 57494;
inline constexpr std::uint32_t kCoordRatioOutOfRange = 57495;
inline constexpr std::uint32_t kCoordMargin = 57496;
inline constexpr std::uint32_t kCoordUp = 57497;
inline constexpr std::uint32_t kCoordDown = 57498;
inline constexpr std::uint32_t kCoordRemove = 57499;
inline constexpr std::uint32_t kCoordAdd = 57500;
inline constexpr std::uint32_t kCoordRatio = 57501;
inline constexpr std::uint32_t kCoordDownstream = 57502;
inline constexpr std::uint32_t kCoordUpstream = 57503;
inline constexpr std::uint32_t kCoordStages = 57504;
inline constexpr std::uint32_t kCoordSmallest = 57505;
inline constexpr std::uint32_t kCoordAtCurrent = 57506;
inline constexpr std::uint32_t kCoordVerdict = 57507;
inline constexpr std::uint32_t kCoordGrades = 57508;
inline constexpr std::uint32_t kCoordMarginShort = 57509;
inline constexpr std::uint32_t kCoordUpstreamFirst = 57510;
inline constexpr std::uint32_t kCoordNotCompared = 57511;
inline constexpr std::uint32_t kCoordUpstreamAlone = 57512;
inline constexpr std::uint32_t kCoordPrimaryAmperes = 57513;
inline constexpr std::uint32_t kCoordDate = 57514;
inline constexpr std::uint32_t kCoordCsv = 57515;
inline constexpr std::uint32_t kCoordNoRatio = 57516;
inline constexpr std::uint32_t kCoordOrder = 57517;
inline constexpr std::uint32_t kCoordRatioNotStored = 57518;
inline constexpr std::uint32_t kCoordMarginLine = 57519;

// Dialog 157, the save prompt: its two buttons.
inline constexpr std::uint32_t kSavePromptSave = 1;
inline constexpr std::uint32_t kSavePromptDontSave = 2;

// An edit dialog refuses a text that is not a number, and a number outside
// its limits (the two limits as the argument texts).
inline constexpr std::uint32_t kEnterNumber = 10101;
inline constexpr std::uint32_t kEnterNumberBetween = 10102;

}  // namespace zek_text
}  // namespace vlk
