// The English language pack of the main program (ZEK_L_ENG.so): every text
// of the built-in German table, by the same numbers. Texts with printf
// conversions keep the built-in text's conversions in the same order, or the
// program ignores them.

#include <algorithm>
#include <iterator>

#include "lang/language_pack.h"
#include "lang/zek_texts.h"

namespace {

using namespace vlk::zek_text;
using vlk::DialogText;
using vlk::MenuText;
using vlk::StringText;

// Text by id. String stops at the first match, so the order is free, but a second entry with the
// same id would never be found. In a formatted text each conversion keeps its kind and place,
// while width and precision may differ: 1474 has two decimals, 1495 a text and then two decimals.
// Conversions of one kind can't be told apart, so swapping the two %s of kFileNotSaved would pass
// the check in FormatString unnoticed. Most texts from 2803 to 2868 have two parts around a '\n',
// and that check doesn't look at those either.
constexpr StringText kStrings[] = {
    {101, "Standard"},
    {102, "Ib"},
    {130, "QOL"},
    {131, "tIe>>"},
    {1446, "Directories"},
    {1447, "Whoops, this path does not exist!"},
    {1448, "Setting the selection"},
    {1449, "The device cannot be connected"},
    {1450, "Failed to set Password!"},
    {1451, "Wrong file"},
    {1452, "Failed to set Registry!"},
    {1453, "Error while saving the parameters into the device"},
    {1454, "Reading parameters.  Checksum wrong"},
    {1456, "Parameter"},
    {1457, "Value"},
    {1458, "Pick-up value"},
    {1459, "Rated current"},
    {1460, "Characteristic"},
    {1461, "Factor I>"},
    {1462, "EXIT"},
    {1463, "Time tI>"},
    {1464, "Factor (a)"},
    {1465, "Factor I>>"},
    {1466, "Time tI>>"},
    {1467, "DEFINITE_TIME"},
    {1468, "NORMAL_INVERSE"},
    {1469, "VERY_INVERSE"},
    {1470, "EXTREMLY_INVERSE"},
    {1471, "LONGTIME_INVERSE"},
    {1472, "RI_INVERSE"},
    {1473, "KENNLINIE_HH"},
    {1474, "Please enter a time between %2.2fs and %3.2fs"},
    {1475, "Please enter a factor between %1.2f  and %3.2f."},
    {1476, "Trip values"},
    {1477, "ZEK"},
    {1478, "PC Parameters"},
    {1479, "New Parameters"},
    {1480, "Trip"},
    {1481, "I>"},
    {1482, "I>>"},
    {1483, "Ie>"},
    {1484, "Ie>>"},
    {1485, "External trip"},
    {1486, "Trip value L1"},
    {1487, "Trip value L2"},
    {1488, "Trip value L3"},
    {1489, "Earth"},
    {1490, "   [ A ]"},
    {1491, "   x Is"},
    {1492, "   [ s ]"},
    {1493, "Ie>"},
    {1494, "tIe>"},
    {1495, "Please enter a factor for %s between %1.2f and %1.2f"},
    {1496, "IE> characteristic"},
    {2803, "Show or hide the workspace bar\nToggle Workspace"},
    {2804, "Show or hide the output bar\nToggle Output"},
    {2818, "Connect the protection device to the PC\nConnect"},
    {2820, "Cancel the connection\nDisconnect"},
    {2822, "Save the parameters\nSave"},
    {2823, "New parameters\nNew Parameters"},
    {2824, "Fetch parameters\nFetch Parameters"},
    {2825, "Save the parameters on the PC\nSave Parameters on the PC"},
    {2827, "Save the protection device's parameters on the PC\nSave"},
    {2830, "Fetch the parameters from the PC into the protection device\nFetch Parameters"},
    {2836, "Allow changes to the I>> stage\nAllow changes to the I>> stage"},
    {2840, "Print the current document"},
    {2841, "Connect the Palm to the PC\nConnect the Palm to the PC"},
    {2842, "Cancel the connection\nDisconnect"},
    {2843, "Save the parameters on the Palm\nSave the parameters on the Palm"},
    {2844, "Delete parameters from the Palm\nDelete parameters from the Palm"},
    {2845, "Rename parameters\nRename parameters"},
    {2846, "Copy Palm parameters to the PC\nCopy Palm parameters to the PC"},
    {2847, "Take PC parameters into the Palm\nTake PC parameters into the Palm"},
    {2848, "Close the open Palm parameters\nClose the open Palm parameters"},
    {2849, "Print the marked parameters.\nPrint the marked parameters."},
    {2850, "Close the open PC parameters\nClose the open PC parameters"},
    {2868, "Remove the PC parameter entries from the workspace\nRemove the PC parameter entries from the workspace"},
    {kAskCreateFolder, "The folder \"%s\" does not exist. Do you want to create it?"},
    {kInvalidFolderName, "\"%s\" is not a valid folder name."},
    {kFolderCreationFailed, "The folder \"%s\" could not be created."},
    {kIdleMessage, "Ready"},
    {57346, "Palm is not connected!"},
    {57347, "Palm is no longer connected"},
    {57348, "The chosen name was adapted to what the Palm allows! "},
    {57349, "Parameters with that name exist already and must not be overwritten!"},
    {57350, "Palm"},
    {57351, "Error while renaming!"},
    {57352, "Error while reading the parameters from the PC!"},
    {57353, "Parameters with that name exist already!"},
    {57354, "Error while writing into the Palm!"},
    {57355, "Target folder "},
    {57356, "Please choose the target folder."},
    {57357, "Palm parameters are still open. Do you want to close them? "},
    {57358, "Delete the marked parameters? "},
    {57359, "You have changed the parameters %s. Do you want to delete them anyway?"},
    {57360, "You have opened the parameters %s. Do you want to delete them anyway?"},
    {57361, "You have changed the parameters %s. Do you want to save them?"},
    {57362, "The change of language takes effect when the application is started again."},
    {57363, "The hardware types do not match!"},
    {57364, "The chosen parameters are in the selection tree already. "},
    {57366, "Error while saving the parameters in the Palm."},
    {57367, "Connection error, no Palm found."},
    {57368, "FR- FUSE"},
    {57369, " x I min"},
    {57370, "PC parameters are still open. Do you want to close them?"},
    {kSetNameTaken, "Parameters named %s are open already. Please choose another name."},
    {kFileNotSaved, "The file %s could not be saved: %s"},
    {kStepConnecting, "Connecting through %s ..."},
    {kStepReading, "Reading the parameters ..."},
    {kStepWriting, "Writing the parameters into the device ..."},
    {kStepReadingTripValues, "Reading the trip values ..."},
    {kReadBackDiffers, "After the write, the parameters in the device differ from those written."},
    {kUnsafeSetName, "The parameters %s cannot be saved as a file under their name."},
    {kAskReplaceFile, "The file %s exists already. Do you want to replace it?"},
    {kPalmFolderPrompt, "Please choose the Palm's folder (its sync or mount folder)."},
    {kEnterNumber, "Please enter a number."},
    {kEnterNumberBetween, "Please enter a number between %s and %s."},
};

// Text by the pair of dialog and control. Only the pair has to be unique: control 1 reads "OK" in
// dialog 163 but "Insert password" in 165, so each dialog needs its own entries even for common
// buttons. A pair without an entry, such as 157 with 0, makes Dialog return null, and the built-in
// table is asked instead. The text 100/1098 takes two texts, the release first and then the build,
// and has to keep them in that order.
constexpr DialogText kDialogs[] = {
    {100, 0, "About ZEK"},
    {100, 1098, "Release %s (Build %s)"},
    {100, kStatic1, "Loaded modules:"},
    {100, 1, "OK"},
    {107, 1004, "Choose"},
    {107, 2, "Close"},
    {107, 1002, "Go to the path"},
    {107, kStatic1, "Current selection"},
    {107, kStatic2, "Enter a folder name"},
    {107, 1008, "Display Folders and Files"},
    {107, 1009, "Display Folders only"},
    {151, 0, "Rated current"},
    {151, 1087, "Transformer choice"},
    {151, 1082, "W&1"},
    {151, 1083, "W&2"},
    {151, 1084, "W&3"},
    {151, 1085, "W&4"},
    {151, 1112, "W&5"},
    {151, 1114, "W&6"},
    {151, 1086, "&Relative"},
    {151, 1115, "x  I prim"},
    {151, 1094, "min"},
    {151, 1096, "<"},
    {151, 1097, "<"},
    {151, 1095, "max"},
    {151, 1, "OK"},
    {151, 2, "Cancel"},
    {152, 0, "Characteristic"},
    {152, 1, "OK"},
    {152, 2, "Cancel"},
    {157, kStatic1, "You have changed the parameters. Do you want to save them? "},
    {157, kSavePromptSave, "Save"},
    {157, kSavePromptDontSave, "Don't save"},
    {163, 0, "Password query "},
    {163, kStatic1, "Attention: you are changing the pick-up parameters for I>> and tI>>!"},
    {163, 1, "OK"},
    {163, 2, "Cancel"},
    {164, 0, "Password -- change I>> settings "},
    {164, 1070, "&Old password:"},
    {164, 1071, "&New password:"},
    {164, 1072, "New password (&repeated):"},
    {164, 1, "OK"},
    {164, 2, "Close"},
    {165, 0, "Password - writing parameters into the ZEK"},
    {165, 1070, "&Old password:"},
    {165, 1071, "&New password:"},
    {165, 1072, "New password (&repeated):"},
    {165, 1, "Insert password"},
    {165, 1076, "Change password"},
    {165, 1078, "Delete password"},
    {165, 2, "Close"},
    {166, 0, "Password query "},
    {166, kStatic1, "Attention: you are changing the parameters in the ZEK device"},
    {166, 1, "OK"},
    {166, 2, "Close"},
    {169, 0, "Language selection"},
    {169, 1, "OK"},
    {169, 2, "Cancel"},
    {171, 1100, "Lock"},
    {171, 1054, "OK"},
    {171, 2, "Cancel"},
    {172, 1, "OK"},
    {172, 2, "Cancel"},
    {173, 0, "Hardware type "},
    {173, 1106, "without earth current"},
    {173, 1104, "Type  E"},
    {173, 1105, "Type  X"},
    {173, 1, "OK"},
    {173, 2, "Cancel"},
    {175, 0, "New name"},
    {175, 1, "OK"},
    {175, 2, "Cancel"},
};

// Text by the pair of menu and command. The kPopup constants share the command column with
// ordinary commands, so within one menu the numbers of both must differ, or the earlier entry
// would answer for both. A number may recur in another table, since each is searched by itself:
// 2803 is "&Workspace" here and a text of two parts in kStrings. The '&' marks the letter that
// picks an entry by keyboard, so a changed text needs it before a letter of its own, as in
// "E&xit".
constexpr MenuText kMenus[] = {
    {kMenuFrame, kPopupDatei, "&File"},
    {kMenuFrame, 57606, "&Printer Defaults..."},
    {kMenuFrame, kPopupEinstellungen, "&Settings"},
    {kMenuFrame, 2831, "Password -- &Writing Parameters into the ZEK..."},
    {kMenuFrame, 2832, "Password -- &I>> Stage Settings..."},
    {kMenuFrame, 2833, "&Directories..."},
    {kMenuFrame, 2839, "&Language..."},
    {kMenuFrame, kCmdAppExit, "E&xit"},
    {kMenuFrame, kPopupRelais, "&Relay"},
    {kMenuFrame, 2851, "Connect"},
    {kMenuFrame, 2852, "Disconnect"},
    {kMenuFrame, 2853, "Save"},
    {kMenuFrame, 2854, "Save to PC"},
    {kMenuFrame, 2855, "Fetch from PC"},
    {kMenuFrame, kPopupPcParameter, "PC Parameters"},
    {kMenuFrame, 2856, "New Parameters"},
    {kMenuFrame, 2857, "Open"},
    {kMenuFrame, 2858, "Save"},
    {kMenuFrame, 2859, "Close Parameters"},
    {kMenuFrame, 2870, "Remove Tree"},
    {kMenuFrame, kPopupPalm, "&Palm"},
    {kMenuFrame, kCmdPalmFolder, "Palm &Folder..."},
    {kMenuFrame, kPopupView, "&View"},
    {kMenuFrame, kPopupToolbars, "&Toolbars"},
    {kMenuFrame, kCmdViewStatusBar, "&Status Bar"},
    {kMenuFrame, kPopupWindow, "&Window"},
    {kMenuFrame, kCmdWindowCascade, "Cascade"},
    {kMenuFrame, kCmdWindowTile, "Tile"},
    {kMenuFrame, kCmdWindowArrange, "Arrange Icons"},
    {kMenuFrame, kPopupHelp, "&Help"},
    {kMenuFrame, 57664, "&About Vintra..."},
    {kMenuToolbars, 59392, "Standard Toolbar"},
    {kMenuToolbars, 2803, "&Workspace"},
    {kMenuToolbars, 2804, "&Output"},
};

// Takes the table by reference to the array, which keeps its length in the type; one body thus
// serves all three tables, whose entry types need only a text member in common.
template <typename Table, typename Match>
const char* Lookup(const Table& table, Match match)
{
    // The match is tried from the front on every call, so nothing has to be kept sorted when
    // entries are added.
    const auto it = std::find_if(std::begin(table), std::end(table), match);
    // Null means that the pack has no such text, which is not the same as an empty one:
    // ResourceTable turns to the built-in table on null alone. A pointer that is found leads to a
    // literal inside this library and holds only while the library stays loaded.
    return it == std::end(table) ? nullptr : it->text;
}

// Reached through the pack record as string_text, which ResourceTable::PackString calls before it
// looks at the built-in strings.
const char* String(uint32_t id)
{
    // String(1477) gives "ZEK", while String(1455) gives null because the ids jump from 1454 to
    // 1456.
    return Lookup(kStrings, [id](const StringText& e) { return e.id == id; });
}

// Both numbers have to match: Dialog(164, 2) gives "Close", Dialog(163, 2) gives "Cancel", and
// Dialog(171, 0) gives null.
const char* Dialog(uint32_t dialog, uint32_t control)
{
    return Lookup(kDialogs, [=](const DialogText& e) { return e.dialog == dialog && e.control == control; });
}

// Menus don't share their entries: command 2853 is "Save" under kMenuFrame and null under
// kMenuToolbars.
const char* Menu(uint32_t menu, uint32_t command)
{
    return Lookup(kMenus, [=](const MenuText& e) { return e.menu == menu && e.command == command; });
}

}  // namespace

// The loader finds this function by its plain name. C linkage keeps that name unmangled, and
// default visibility keeps it exported even in a build that hides symbols.
// LoadedLanguagePack::Load looks for vlk_module_version in the same library first and never gets
// here without it.
extern "C" __attribute__((visibility("default"))) const VlkLanguagePack* vlk_language_pack(void)
{
    // Static, because Load keeps the bare pointer long after the call. Dialog and Menu have the
    // same signature, so the compiler would accept them in the wrong order. 0x0409 is US English;
    // its low ten bits are 0x009, the number beside ENG in kLanguages.
    static const VlkLanguagePack pack{VLK_LANGUAGE_PACK_ABI, 0x0409, String, Dialog, Menu};
    return &pack;
}
