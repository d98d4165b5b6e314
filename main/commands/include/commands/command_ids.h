#pragma once
// The command numbers of the main program, as its menus, toolbar and
// resources know them. A menu entry that does what a toolbar button does has
// a number of its own and takes the button's handler and state: the command
// catalogue names the button in its "same as" column, and the targets'
// tables list only the button's number.

#include "commands/command_target.h"

namespace zek::cmd {

// Application
inline constexpr CommandId kPrintSetup = 57606;
inline constexpr CommandId kAbout = 57664;
inline constexpr CommandId kExit = 57665;
inline constexpr CommandId kWritePassword = 2831;
inline constexpr CommandId kIGrPassword = 2832;
inline constexpr CommandId kDirectories = 2833;
inline constexpr CommandId kLanguage = 2839;
// The recent PC parameter files (four entries of the "&Datei" menu).
inline constexpr CommandId kRecentFile1 = 57616;
inline constexpr CommandId kRecentFile2 = 57617;
inline constexpr CommandId kRecentFile3 = 57618;
inline constexpr CommandId kRecentFile4 = 57619;

// Relay
inline constexpr CommandId kConnect = 2818;
inline constexpr CommandId kDisconnect = 2820;
inline constexpr CommandId kRelaySave = 2822;
inline constexpr CommandId kRelayToPc = 2827;
inline constexpr CommandId kPcToRelay = 2830;
inline constexpr CommandId kMenuConnect = 2851;
inline constexpr CommandId kMenuDisconnect = 2852;
inline constexpr CommandId kMenuRelaySave = 2853;
inline constexpr CommandId kMenuRelayToPc = 2854;
inline constexpr CommandId kMenuPcToRelay = 2855;

// PC parameter sets
inline constexpr CommandId kNewSet = 2823;
inline constexpr CommandId kAddPcFile = 2824;
inline constexpr CommandId kPcSave = 2825;
inline constexpr CommandId kPcClose = 2850;
inline constexpr CommandId kRemovePcBranch = 2868;
inline constexpr CommandId kMenuNewSet = 2856;
inline constexpr CommandId kMenuOpen = 2857;
inline constexpr CommandId kMenuPcSave = 2858;
inline constexpr CommandId kMenuPcClose = 2859;
inline constexpr CommandId kMenuRemoveTree = 2870;

// Handheld
inline constexpr CommandId kPalmConnect = 2841;
inline constexpr CommandId kPalmDisconnect = 2842;
inline constexpr CommandId kPalmSave = 2843;
inline constexpr CommandId kPalmDelete = 2844;
inline constexpr CommandId kPalmRename = 2845;
inline constexpr CommandId kPalmToPc = 2846;
inline constexpr CommandId kPcToPalm = 2847;
inline constexpr CommandId kPalmClose = 2848;
inline constexpr CommandId kMenuPalmConnect = 2860;
inline constexpr CommandId kMenuPalmDisconnect = 2861;
inline constexpr CommandId kMenuPalmSave = 2862;
inline constexpr CommandId kMenuPalmDelete = 2863;
inline constexpr CommandId kMenuPalmRename = 2864;
inline constexpr CommandId kMenuPalmToPc = 2865;
inline constexpr CommandId kMenuPcToPalm = 2866;
inline constexpr CommandId kMenuPalmClose = 2867;
inline constexpr CommandId kPalmFolder = 2872;  // chooses the handheld's folder

// Permission, printing
inline constexpr CommandId kIGrPermission = 2836;
inline constexpr CommandId kPrint = 2840;
inline constexpr CommandId kPrintMarked = 2849;
inline constexpr CommandId kCurve = 2873;      // the set's tripping curve
inline constexpr CommandId kCsvExport = 2874;  // the view's table as comma-separated values
inline constexpr CommandId kRefresh = 2880;    // F5: reads the active window's set from the relay again
inline constexpr CommandId kCoordination = 2890;  // several sets graded on one plot
inline constexpr CommandId kRecords = 2891;       // the records window

// Bars and windows
inline constexpr CommandId kToggleWorkspace = 2803;
inline constexpr CommandId kToggleToolbar = 59392;
inline constexpr CommandId kToggleStatusBar = 59393;
inline constexpr CommandId kWindowArrange = 57649;
inline constexpr CommandId kWindowCascade = 57650;
inline constexpr CommandId kWindowTile = 57651;

}  // namespace zek::cmd
