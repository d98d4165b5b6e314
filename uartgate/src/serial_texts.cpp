#include "uartgate/serial_texts.h"

#include <grp.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace uartgate {

namespace {

constexpr std::array<vlk::StringText, 22> kStrings{{
    {kTextBusFailed, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {kTextAboutMenu, "&About VLK ZEK Serial Server..."},
    {kTextServerClass, "VLK_ZEK_SERVIAL_SERVER"},
    {kTextAlreadyRunning, "VLK ZEK Serial Server is already running!"},
    {kTextClientsConnected,
     "There are still clients connected!\n\nLeave anyway?\n(This may cause an unstable system!)"},
    {kTextSelectPort, "Select a valid port first!"},
    {kTextPortIndexOutOfRange, "Port index is out of range!"},
    {kTextOpenFailed, "Failed to open port:\n%s\nReason:%s"},
    {kTextPortParameters, "Error reading / setting port parameters!"},
    {kTextReceiveThread, "Error starting receive thread!"},
    {kTextUnknownSystemError, "Unknown System Error %lu"},
    {kTextPermissionHint,
     "Access to the port needs membership of the group \"%s\" (sudo usermod -aG %s $USER, then log in again)."},
    {kTextTrayToolTip, "VLK ZEK Serial"},
    {kTextAboutVersion, "VLK ZEK Serial Server Version 1"},
    {kTextUsedModules, "Used modules:"},
    {kTextVersionNotAvailable, "version not available."},
    {kTextQuestion, "Question"},
    {kTextOpenOvertaken, "The port was closed or opened anew while it was being opened."},
    {kTextNetworkPortHint, "rfc2217://HOST:PORT or tcp://HOST:PORT"},
    {kTextNetworkPortTip,
     "A serial port on the network: rfc2217://HOST:PORT (RFC 2217) or tcp://HOST:PORT (raw TCP), "
     "rfc2217s:// or tcps:// over TLS"},
    {kTextAddPortTip, "List this serial port on the network (a serial device server) with the ports"},
    {kTextExtraPortsNotWritten, "The port could not be added to \"ExtraPorts\": %s"},
}};

constexpr vlk::DialogText kDialogs[] = {
    {kDialogAbout, 0, "About VLK ZEK Serial Server"},
    {kDialogAbout, 1, "OK"},
    {kDialogMain, 0, "VLK ZEK Serial Server"},
    {kDialogMain, kStaticPortSettings, "Port settings"},
    {kDialogMain, kStaticPort, "Port:"},
    {kDialogMain, kStaticNetworkPort, "Network port:"},
    {kDialogMain, 1007, "Add"},
    {kDialogMain, 1003, "Connect"},
    {kDialogMain, 1004, "Disconnect"},
    {kDialogMain, 1002, "Hide"},
    {kDialogMain, 2, "Exit"},
};

constexpr vlk::MenuText kMenus[] = {
    {kMenuTray, 32771, "Show"},
};

}  // namespace

const vlk::ResourceTable& Texts()
{
    static const vlk::ResourceTable table(vlk::BuiltinTexts{kStrings, kDialogs, kMenus});
    return table;
}

std::string FormatText(TextId id, std::initializer_list<std::string_view> args)
{
    const std::string text = Texts().String(id);
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            std::size_t skip = 0;
            if (text.compare(i + 1, 1, "s") == 0 || text.compare(i + 1, 1, "d") == 0)
                skip = 1;
            else if (text.compare(i + 1, 2, "lu") == 0)
                skip = 2;
            if (skip != 0 && next != args.end()) {
                out += *next++;
                i += skip;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string SystemErrorText(int code)
{
    if (const char* text = strerrordesc_np(code); text != nullptr)
        return text;
    return FormatText(kTextUnknownSystemError, {std::to_string(static_cast<unsigned long>(code))});
}

std::string InstanceName()
{
    const std::string text = Texts().String(kTextServerClass);
    return text.substr(0, text.find('\n')) + " Class";
}

std::string DeviceGroup(const std::string& device)
{
    struct stat st {};
    if (stat(device.c_str(), &st) == 0) {
        if (const group* g = getgrgid(st.st_gid); g != nullptr && g->gr_gid != 0)
            return g->gr_name;
    }
    return "dialout";
}

std::string PortOpenFailureText(const std::string& device, int error)
{
    std::string text = FormatText(kTextOpenFailed, {device, SystemErrorText(error)});
    if (error == EACCES || error == EPERM) {
        const std::string group = DeviceGroup(device);
        text += "\n" + FormatText(kTextPermissionHint, {group, group});
    }
    return text;
}

}  // namespace uartgate
