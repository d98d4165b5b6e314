// What the line server reads around the line: the port list, the settings
// key with its two hives, and the texts of its failures.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "platform/registry.h"
#include "testsupport/testsupport.h"
#include "uartgate/serial_core.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"
#include "uartgate/serial_texts.h"

namespace uartgate::test {
namespace {

namespace fs = std::filesystem;

// Missing parent folders are made first, because std::ofstream creates only the file itself and a
// failed open would go unnoticed here. The temporary stream closes at the end of its statement, so
// the text is in the file on return. An existing file is overwritten.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A sysfs class folder, a /dev and a by-id folder made of plain files and links.
class FakeMachine {
public:
    FakeMachine()
    {
        roots.sys_class_tty = dir.path() / "sys";
        roots.dev = dir.path() / "dev";
        roots.by_id = dir.path() / "dev" / "serial" / "by-id";
        // The by-id folder lies two levels below dev, so this call makes dev as well. The sysfs
        // folder comes into being with the first AddTty.
        fs::create_directories(roots.by_id);
    }

    // A tty; with_device: sysfs shows hardware behind it; uart_type: the
    // "type" attribute of a ttyS port (none: no attribute).
    void AddTty(const std::string& name, bool with_device, std::optional<int> uart_type = {})
    {
        const fs::path entry = roots.sys_class_tty / name;
        fs::create_directories(entry);
        // An empty folder is enough: the tests tell hardware from virtual ttys only by whether
        // "device" exists.
        if (with_device)
            fs::create_directories(entry / "device");
        // This asks whether a type was given, not whether it is nonzero, so type 0 still writes an
        // attribute reading "0".
        if (uart_type)
            WriteFile(entry / "type", std::to_string(*uart_type) + "\n");
        WriteFile(roots.dev / name, "");
    }

    void AddById(const std::string& link, const std::string& name)
    {
        // The target is relative, as udev makes such links: from dev/serial/by-id, "../.." leads
        // back to dev, so "ttyUSB0" resolves to dev/ttyUSB0 inside the temporary folder.
        fs::create_symlink(fs::path("../..") / name, roots.by_id / link);
    }

    testsupport::TempDir dir;
    SerialPortRoots roots;
};

// Nine ttys go in and six come out. ttyS1 drops out for its type 0, tty0 and ptmx for having no
// device folder. ttyUSB0 has no type attribute at all and stays, so a missing type must not be
// treated as type 0.
TEST(SerialPortList, ListsRealDevicesInNaturalOrderWithByIdNames)
{
    FakeMachine machine;
    machine.AddTty("ttyS0", true, 4);
    machine.AddTty("ttyS1", true, 0);   // 8250 placeholder without hardware
    machine.AddTty("ttyS10", true, 4);
    machine.AddTty("ttyS2", true, 4);
    machine.AddTty("ttyUSB0", true);
    machine.AddTty("ttyACM10", true);
    machine.AddTty("ttyACM2", true);
    machine.AddTty("tty0", false);      // virtual console
    machine.AddTty("ptmx", false);
    machine.AddById("usb-FTDI_FT232R_A50285BI-if00-port0", "ttyUSB0");

    const auto ports = FindSerialPorts(machine.roots);
    std::vector<std::string> names;
    for (const auto& p : ports)
        names.push_back(fs::path(p.device).filename().string());
    // Numbers compare by value: ttyS2 stands before ttyS10, where a plain string comparison would
    // put ttyS10 first. The ttys were added in another order, so the result must come from
    // sorting.
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM2", "ttyACM10", "ttyS0", "ttyS2", "ttyS10", "ttyUSB0"}));

    for (const auto& p : ports) {
        SCOPED_TRACE(p.device);
        EXPECT_EQ(fs::path(p.device).parent_path(), machine.roots.dev);
        // Only the name changes to the by-id link. The device stays the path under dev, as checked
        // above for each port.
        if (p.device.ends_with("ttyUSB0"))
            EXPECT_EQ(p.name, (machine.roots.by_id / "usb-FTDI_FT232R_A50285BI-if00-port0").string());
        else
            EXPECT_EQ(p.name, p.device);
    }
}

// The helpers go to RegistryKey directly, so a test can look at one hive alone, while the
// functions under test combine the two.
class SettingsTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it, and it needs a void
    // return type.
    static void WriteString(vlk::RegHive hive, const char* name, const std::string& value)
    {
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(hive, kSettingsKey, true, key), vlk::RegStatus::Ok);
        ASSERT_EQ(key.WriteString(name, value), vlk::RegStatus::Ok);
    }
    // A key that cannot be opened and a value that cannot be read both give nullopt. A stored 0 is
    // still a present value, so callers can test the optional itself.
    static std::optional<std::uint32_t> ReadDword(vlk::RegHive hive)
    {
        vlk::RegistryKey key;
        std::uint32_t value = 0;
        if (vlk::RegistryKey::Open(hive, kSettingsKey, false, key) != vlk::RegStatus::Ok ||
            key.ReadDword(kPortValue, value) != vlk::RegStatus::Ok)
            return std::nullopt;
        return value;
    }
    // Makes the machine hive impossible to create (root ignores file modes).
    void BlockMachineHive()
    {
        // A plain file stands where the hive's path needs a folder, so nothing can be created
        // below it, whatever the user's rights.
        WriteFile(env.root() / "blocker", "");
        blocked.emplace("VLK_MACHINE_REGISTRY", (env.root() / "blocker" / "registry").string());
    }

    testsupport::TestEnvironment env;
    // Declared after env and so destroyed before it: the override ends while the environment it
    // was laid over still exists. A test can also end it early with reset().
    std::optional<testsupport::ScopedEnv> blocked;
};

TEST_F(SettingsTest, PortIndexGoesToTheMachineHiveWhenItCanBeWritten)
{
    EXPECT_EQ(ReadPortIndexSetting(), -1);
    ASSERT_TRUE(WritePortIndexSetting(3));
    EXPECT_EQ(ReadDword(vlk::RegHive::LocalMachine), 3u);
    // A successful write to the machine hive creates no user value. One left there would hide
    // later machine values, since the user hive is read first.
    EXPECT_FALSE(ReadDword(vlk::RegHive::CurrentUser));
    EXPECT_EQ(ReadPortIndexSetting(), 3);

    ASSERT_TRUE(WritePortIndexSetting(-1));
    // The registry value is an unsigned 32-bit number, so -1 is stored as 0xFFFFFFFF and converted
    // back on reading. A stored -1 and a missing setting therefore read the same.
    EXPECT_EQ(ReadDword(vlk::RegHive::LocalMachine), 0xFFFFFFFFu);
    EXPECT_EQ(ReadPortIndexSetting(), -1);
}

TEST_F(SettingsTest, PortIndexFallsBackToTheUserHiveAndIsReadFromThereFirst)
{
    BlockMachineHive();
    ASSERT_TRUE(WritePortIndexSetting(2));
    EXPECT_EQ(ReadDword(vlk::RegHive::CurrentUser), 2u);
    EXPECT_EQ(ReadPortIndexSetting(), 2);

    // Once the machine hive can be written again, the user value still follows.
    blocked.reset();
    ASSERT_TRUE(WritePortIndexSetting(5));
    EXPECT_EQ(ReadDword(vlk::RegHive::LocalMachine), 5u);
    // Were the user value left at 2, the next read would return 2 instead of 5, because that hive
    // is asked first.
    EXPECT_EQ(ReadDword(vlk::RegHive::CurrentUser), 5u);
    EXPECT_EQ(ReadPortIndexSetting(), 5);
}

TEST_F(SettingsTest, ExtraPortsAreSplitAndTheUserHiveWins)
{
    EXPECT_TRUE(ReadExtraPortsSetting().empty());
    WriteString(vlk::RegHive::LocalMachine, kExtraPortsValue, "/dev/machine0");
    EXPECT_EQ(ReadExtraPortsSetting(), (std::vector<std::string>{"/dev/machine0"}));
    WriteString(vlk::RegHive::CurrentUser, kExtraPortsValue, " /dev/pts/7 ;;/tmp/net port; ");
    // The text splits at the semicolons into four pieces. Each is trimmed, the two blank ones are
    // dropped, and the space inside "/tmp/net port" stays. The user's list replaces the machine's:
    // /dev/machine0 is gone, not merged in.
    EXPECT_EQ(ReadExtraPortsSetting(), (std::vector<std::string>{"/dev/pts/7", "/tmp/net port"}));
}

TEST_F(SettingsTest, PortListEndsWithTheExtraPortsOnce)
{
    FakeMachine machine;
    machine.AddTty("ttyUSB0", true);
    const std::string usb = (machine.roots.dev / "ttyUSB0").string();
    // The middle entry repeats a port the machine already has. A client opens a port by its index
    // in this list, so a second copy would shift the ports after it.
    WriteString(vlk::RegHive::CurrentUser, kExtraPortsValue, "/dev/pts/42;" + usb + ";/dev/pts/43");

    CSerialCore core(machine.roots);
    core.BuildPortList();
    const auto ports = core.PortList();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].device, usb);
    EXPECT_EQ(ports[1].device, "/dev/pts/42");
    EXPECT_EQ(ports[1].name, "/dev/pts/42");
    EXPECT_EQ(ports[2].device, "/dev/pts/43");
}

TEST(SerialTexts, PlaceholdersAreFilledInOrderAndNeverInterpreted)
{
    EXPECT_EQ(FormatText(kTextOpenFailed, {"/dev/ttyUSB0", "No such file or directory"}),
              "Failed to open port:\n/dev/ttyUSB0\nReason:No such file or directory");
    // An argument that looks like a format is copied as it is.
    EXPECT_EQ(FormatText(kTextOpenFailed, {"%s%n", "x"}), "Failed to open port:\n%s%n\nReason:x");
    // Missing arguments leave the placeholder.
    EXPECT_EQ(FormatText(kTextOpenFailed, {"a"}), "Failed to open port:\na\nReason:%s");

    // The texts are compared literally, so they assume untranslated system messages. 4000 is no
    // errno value and takes the fallback with the number in it.
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(SystemErrorText(4000), "Unknown System Error 4000");
}

// The hint fits the device and the user: a group that lets nobody in (root's
// group, or no read and write for the group) is never one to join.
TEST(SerialTexts, PermissionHintFitsTheDevicesGroupModeAndTheUsersMemberships)
{
    struct Case {
        mode_t mode;
        const char* group;
        bool group_id_zero, active, listed;
        const char* expected;
    };
    // The rows also fix which condition wins. A group that lets nobody in comes first, even for a
    // listed or active member; then active membership, then a listed one that the session lacks,
    // and only then the advice to join.
    const Case cases[] = {
        {S_IFCHR | 0660, "dialout", false, false, false,
         "Access to the port needs membership of the group \"dialout\" (as root: usermod -aG dialout anna, then "
         "log in again)."},
        {S_IFCHR | 0660, "uucp", false, false, false,
         "Access to the port needs membership of the group \"uucp\" (as root: usermod -aG uucp anna, then log in "
         "again)."},
        {S_IFCHR | 0660, "dialout", false, false, true,
         "Your user is in the group \"dialout\", but this session started before it was added: log in again."},
        {S_IFCHR | 0660, "dialout", false, true, true,
         "The device (crw-rw---- root dialout) does not let this user read and write it."},
        {S_IFCHR | 0600, "root", true, false, false, "The device (crw------- root root) lets no group of users"},
        {S_IFCHR | 0660, "root", true, true, true, "The device (crw-rw---- root root) lets no group of users"},
        {S_IFCHR | 0640, "dialout", false, false, true, "The device (crw-r----- root dialout) lets no group of users"},
    };
    for (const Case& c : cases) {
        // The fields are filled by position: mode, owner, group, the three flags, user. The flags
        // are neighbours of one type, so swapping two would compile and quietly test the wrong
        // case.
        DeviceAccess access{c.mode, "root", c.group, c.group_id_zero, c.active, c.listed, "anna"};
        const std::string hint = PermissionHint(access);
        EXPECT_TRUE(hint.starts_with(c.expected)) << hint;
        // Picks the last three rows by their expected text. Joining a group would not help there,
        // so the hint must point to the udev rule and never mention usermod.
        if (std::string_view(c.expected).find("no group") != std::string_view::npos) {
            EXPECT_NE(hint.find("lib/udev/rules.d/60-vlk-zek-serial.rules"), std::string::npos) << hint;
            EXPECT_EQ(hint.find("usermod"), std::string::npos) << hint;
        }
    }
}

TEST(SerialTexts, PermissionFailureNamesTheDeviceAndTheHintOfItsRealMode)
{
    testsupport::TempDir dir;
    const std::string device = (dir.path() / "ttyUSB7").string();
    std::ofstream(device).put('x');
    // The mode is set explicitly because that of a new file depends on the umask.
    ASSERT_EQ(::chmod(device.c_str(), 0600), 0);
    const auto access = ReadDeviceAccess(device);
    ASSERT_TRUE(access.has_value());
    EXPECT_EQ(access->mode & 0777, 0600u);
    EXPECT_TRUE(access->group_active) << "a new file has this process's group";

    // The error code is passed in, not provoked, so the test also works for root, who could open
    // the file. Only the hint is read from the real device.
    const std::string denied = PortOpenFailureText(device, EACCES);
    EXPECT_TRUE(
        denied.starts_with("Failed to open port:\n" + device + "\nReason:Permission denied\nThe device (-rw------- "))
        << denied;
    // Checked apart from the beginning, because the owner and group names in between depend on who
    // runs the test.
    EXPECT_NE(denied.find("lets no group of users"), std::string::npos) << denied;

    const std::string missing = PortOpenFailureText("/dev/ttyUSB7-missing", ENOENT);
    // The whole text is compared, so a failure other than a refused permission must carry no hint.
    EXPECT_EQ(missing, "Failed to open port:\n/dev/ttyUSB7-missing\nReason:No such file or directory");
}

// The numbered list that the server and zekctl share: the machine's ports,
// then each extra port that is none of them (by device or by-id name).
TEST(SerialPortList, ExtraPortsFollowTheMachinesOnceEachMarkedExtra)
{
    testsupport::TestEnvironment env;
    FakeMachine machine;
    machine.AddTty("ttyS0", true, 4);
    machine.AddTty("ttyUSB0", true);
    machine.AddById("usb-adapter-if00-port0", "ttyUSB0");
    const std::string usb = (machine.roots.dev / "ttyUSB0").string();
    const std::string by_id = (machine.roots.by_id / "usb-adapter-if00-port0").string();
    // Five entries are appended and each must return Ok, the repeated one included. The first two
    // name the same adapter, once by device and once by its link.
    for (const std::string& port : {usb, by_id, std::string("/tmp/relay-line"), std::string("tcp://127.0.0.1:4001"),
                                    std::string("/tmp/relay-line")})
        ASSERT_EQ(AppendExtraPortSetting(port), vlk::RegStatus::Ok) << port;

    const auto ports = ListPorts(machine.roots);
    std::vector<std::pair<std::string, bool>> listed;
    for (const auto& p : ports)
        listed.emplace_back(p.name, p.extra);
    // The adapter appears once, under its by-id name and not marked extra, as the machine's own
    // entry wins. The extra ports keep the order in which they were added, and the tcp entry is
    // listed as written although it is no device path.
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, bool>>{{(machine.roots.dev / "ttyS0").string(), false},
                                                                  {by_id, false},
                                                                  {"/tmp/relay-line", true},
                                                                  {"tcp://127.0.0.1:4001", true}}));
}

}  // namespace
}  // namespace uartgate::test
