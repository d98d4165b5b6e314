// The frame hub's built-in texts (English). Numbers and texts are those of
// the hub's resources; keep them exactly.

#include "framehub/framehub_texts.h"

namespace framehub {
namespace {

using namespace text;

// Looked up by number. The display_text values of kServerKinds point here: index 1 has 600 and
// shows "CAN", while index 10 has 111 and shows "CAN To TCP/IP", away from the 600 group. A new
// server kind needs its entry here as well. Entries with %s or %ld are format patterns, so a
// changed text must keep their number, order and types.
constexpr vlk::StringText kStrings[] = {
    {100, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {102, "VLK_FRAME_HUB"},
    {103, "Internal error!"},
    {105, "Default mapping"},
    {106, "There are still clients connected!\n\n\nLeave anyway?\n\n\n\nTHIS MAY CAUSE AN UNSTABLE SYSTEM!"},
    {109, "Frame Hub"},
    {110, "Could not remove frame hub completely!"},
    {111, "CAN To TCP/IP"},
    {150, "Frame Hub is already running!"},
    // The windows' texts that have no number of their own elsewhere.
    {kTrayToolTip, "VLK Frame Hub"},
    {kAboutCommand, "&About Framehub..."},
    {kClientsItem, "Clients"},
    {kMappingItem, "Mapping %ld"},
    {kDestinationItem, "Destination: %s"},
    {kCommTypeItem, "Commtype: %s"},
    {kAboutProgram, "%s\nVersion %s\n%s"},
    {kUsedModules, "Used Modules:"},
    {kVersionNotAvailable, "version not available."},
    {600, "CAN"},
    {601, "No server"},
    {602, "TCP / IP"},
    {603, "Serial"},
    {604, "Modem"},
    {605, "Serial (1.0)"},
    {606, "ZEK Serial"},
    {607, "Loopback Server"},
    {608, "SerialBase Server"},
    {609, "Serial To TCP/IP"},
    {32773, "Out of memory!"},
};

// Captions are control 0.
constexpr vlk::DialogText kDialogs[] = {
    {kDialogAbout, 0, "About Frame Hub"},
    {kDialogMain, 0, "Frame Hub"},
    {kDialogMain, kStatic1, "Client info"},
    {kDialogMain, kStatic2, "Clients logged in:"},
    {kDialogMain, kStatic3, "Monitors:"},
    {kDialogMain, 1002, "&Client info"},
    {kDialogMain, 1000, "&Hide"},
    {kDialogMain, 2, "E&xit"},
    {kDialogInfoMapping, 0, "Info & mapping"},
    {kDialogInfoMapping, 1007, "Drag \"Clients\" to \"Server\" to change the mapping"},
    {kDialogInfoMapping, 1008, "Clients"},
    {kDialogInfoMapping, 1009, "Server"},
    {kDialogInfoMapping, 1005, "&Done"},
    {kDialogAbout, 1, "OK"},
};

constexpr vlk::MenuText kMenus[] = {
    {kMenuTray, 32771, "Show"},
    {kMenuTray, 32772, "Exit"},
};

}  // namespace

vlk::BuiltinTexts FramehubBuiltinTexts()
{
    // The three arrays have static storage, so whatever the result refers to in them stays valid
    // until the program ends.
    return {kStrings, kDialogs, kMenus};
}

const vlk::ResourceTable& FramehubResources()
{
    // Built on the first call, which C++ makes safe when several threads arrive together; later
    // calls return the same table.
    static const vlk::ResourceTable table(FramehubBuiltinTexts());
    return table;
}

std::string FirstLine(const std::string& text)
{
    // Without a line break find_first_of gives npos and the whole text is returned. "Hub\r\nmore"
    // gives "Hub", and a text that begins with a break gives an empty string.
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string HubInstanceName()
{
    // Cutting at the first line break keeps the name on one line: a text "X\nY" would give "X
    // Class".
    return FirstLine(FramehubResources().String(text::kProgId)) + " Class";
}

}  // namespace framehub
