/*
 * Keeps the program's fixed texts in constant tables and builds the messages shown when a port
 * cannot be opened. Texts() wraps the tables in one shared ResourceTable, and FormatText fills the
 * placeholders of a text taken from it. PortOpenFailureText joins the device name and the system's
 * reason. For a permission error it also has ReadDeviceAccess collect the device's mode, owner and
 * group and the user's memberships, from which PermissionHint picks the advice to add.
 */
#include "uartgate/serial_texts.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace uartgate {

namespace {

// Callers pass arguments in the order of a text's placeholders, so rewording must keep that order:
// the permission hint takes group, group, user. The stated count must follow the rows, since a
// count too large would leave blank entries at the end.
constexpr std::array<vlk::StringText, 25> kStrings{{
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
     "Access to the port needs membership of the group \"%s\" (as root: usermod -aG %s %s, then log in again)."},
    {kTextTrayToolTip, "VLK ZEK Serial"},
    {kTextAboutVersion, "VLK ZEK Serial Server Version 1"},
    {kTextUsedModules, "Used modules:"},
    {kTextVersionNotAvailable, "version not available."},
    {kTextQuestion, "Question"},
    {kTextPermissionLogInAgain,
     "Your user is in the group \"%s\", but this session started before it was added: log in again."},
    {kTextPermissionNoGroup,
     "The device (%s) lets no group of users read and write it: the udev rule of the installation "
     "(lib/udev/rules.d/60-vlk-zek-serial.rules) gives USB-serial adapters to the group \"dialout\"; "
     "copy it to /etc/udev/rules.d, plug the adapter in again and join that group."},
    {kTextPermissionMode, "The device (%s) does not let this user read and write it."},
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
    // Built on the first call and shared afterwards; the language makes this first call
    // thread-safe.
    static const vlk::ResourceTable table(vlk::BuiltinTexts{kStrings, kDialogs, kMenus});
    return table;
}

// Puts the arguments in place of %s, %d and %lu from left to right, without printf, so each
// argument is already text. "Unknown System Error %lu" with "999" gives "Unknown System Error
// 999". Surplus arguments are ignored, and a placeholder without an argument stays as written.
// Inserted text is not scanned again, so a "%s" inside a device name does no harm.
std::string FormatText(TextId id, std::initializer_list<std::string_view> args)
{
    const std::string text = Texts().String(id);
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            std::size_t skip = 0;
            // A '%' at the very end is fine: compare accepts a position equal to the size and
            // finds no match.
            if (text.compare(i + 1, 1, "s") == 0 || text.compare(i + 1, 1, "d") == 0)
                skip = 1;
            else if (text.compare(i + 1, 2, "lu") == 0)
                skip = 2;
            if (skip != 0 && next != args.end()) {
                out += *next++;
                // Passes the letters after the '%'; the loop's own step passes the '%' itself.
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
    // This glibc call returns null for a number it does not know, which leads to the numbered text
    // below.
    if (const char* text = strerrordesc_np(code); text != nullptr)
        return text;
    return FormatText(kTextUnknownSystemError, {std::to_string(static_cast<unsigned long>(code))});
}

std::string InstanceName()
{
    // Takes the first line of the text, or the whole of it where find meets no line break. The
    // entry in kStrings gives "VLK_ZEK_SERVIAL_SERVER Class".
    const std::string text = Texts().String(kTextServerClass);
    return text.substr(0, text.find('\n')) + " Class";
}

namespace {

// "crw-rw---- root dialout"
std::string DescribeNode(const DeviceAccess& access)
{
    std::string bits = S_ISCHR(access.mode) ? "c" : S_ISDIR(access.mode) ? "d" : "-";
    constexpr mode_t kBits[] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    // kBits runs read, write, execute for owner, group and others, so i % 3 picks the letter. Mode
    // 0660 on a character device gives "crw-rw----".
    for (std::size_t i = 0; i < std::size(kBits); ++i)
        bits += (access.mode & kBits[i]) != 0 ? "rwx"[i % 3] : '-';
    return bits + " " + access.owner + " " + access.group;
}

// Asks for the groups this process holds now. They were set at login and do not follow later
// changes to the group database, which UserListedInGroup reads instead.
bool ProcessHasGroup(gid_t gid)
{
    if (getegid() == gid)
        return true;
    // A size of zero only asks for the number of groups, to size the buffer.
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    const int got = getgroups(count, groups.data());
    // A failed call returns -1, which is clamped to an empty range and so means "not a member".
    return std::find(groups.begin(), groups.begin() + std::max(got, 0), gid) != groups.begin() + std::max(got, 0);
}

bool UserListedInGroup(const passwd* user, gid_t gid)
{
    if (user == nullptr)
        return false;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // With too small a buffer the call fails and stores the needed number in count, so a user in
    // 100 groups succeeds on the second try. The primary group is part of the result.
    if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

}  // namespace

std::optional<DeviceAccess> ReadDeviceAccess(const std::string& device)
{
    struct stat st {};
    // Follows symbolic links, so a link in /dev is described by the device it leads to.
    if (stat(device.c_str(), &st) != 0)
        return std::nullopt;
    DeviceAccess access;
    access.mode = st.st_mode;
    const passwd* owner = getpwuid(st.st_uid);
    // The name is copied at once because the next getpwuid may reuse the same static storage. An
    // id without an entry is shown as its number.
    access.owner = owner != nullptr ? owner->pw_name : std::to_string(st.st_uid);
    const group* g = getgrgid(st.st_gid);
    access.group = g != nullptr ? g->gr_name : std::to_string(st.st_gid);
    access.group_id_zero = st.st_gid == 0;
    access.group_active = ProcessHasGroup(st.st_gid);
    const passwd* user = getpwuid(getuid());
    access.user = user != nullptr ? user->pw_name : std::to_string(getuid());
    // A group the process holds counts as listed without a look into the database.
    access.group_listed = access.group_active || UserListedInGroup(user, st.st_gid);
    return access;
}

// Goes from the device to the user: first whether its group could help at all, then whether this
// process has the group, then whether a new login would bring it, and last how to join.
std::string PermissionHint(const DeviceAccess& access)
{
    // Group 0 counts as no usable group even at mode 0660, so the user is not told to join it.
    const bool group_may_use = !access.group_id_zero && (access.mode & S_IRGRP) != 0 && (access.mode & S_IWGRP) != 0;
    if (!group_may_use)
        return FormatText(kTextPermissionNoGroup, {DescribeNode(access)});
    if (access.group_active)
        return FormatText(kTextPermissionMode, {DescribeNode(access)});
    if (access.group_listed)
        return FormatText(kTextPermissionLogInAgain, {access.group});
    return FormatText(kTextPermissionHint, {access.group, access.group, access.user});
}

std::string PortOpenFailureText(const std::string& device, int error)
{
    std::string text = FormatText(kTextOpenFailed, {device, SystemErrorText(error)});
    if (error == EACCES || error == EPERM) {
        // Without access data, as when the device has vanished, the message ends with the system's
        // reason.
        if (const auto access = ReadDeviceAccess(device))
            text += "\n" + PermissionHint(*access);
    }
    return text;
}

}  // namespace uartgate
