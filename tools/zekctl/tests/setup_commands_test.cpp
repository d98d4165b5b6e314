// The real zekctl binary setting up the frame hub, the serial line server
// and the passwords; servers on a private bus, relay-sim where a relay is
// needed, passwords asked on a pseudo-terminal of the test's own.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <gtest/gtest.h>

#include <fstream>

#include "passwords/password_store.h"
#include "testsupport/chain_fixture.h"
#include "dbus/clients.h"
#include "platform/registry.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"
#include "zekctl_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using zekctl_test::Contains;
using zekctl_test::Zekctl;

// The ASSERT macros leave only this helper when they fail, not the test that called it. That is
// why callers wrap it in ASSERT_NO_FATAL_FAILURE; without that a test would run on with the
// setting missing.
void WriteSetting(vlk::RegHive hive, const std::string& value)
{
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(hive, uartgate::kSettingsKey, true, key), vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteString(uartgate::kExtraPortsValue, value), vlk::RegStatus::Ok);
}

// Gives "" when the settings key cannot be opened as well as when no value was read, so a test
// that expects "" does not tell the two apart.
std::string UserExtraPorts()
{
    vlk::RegistryKey key;
    std::string value;
    if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, uartgate::kSettingsKey, false, key) == vlk::RegStatus::Ok)
        key.ReadString(uartgate::kExtraPortsValue, value);
    return value;
}

// The text goes out exactly as given, so each caller decides on the line ends. The stream is a
// temporary that closes at the end of its statement, so the file is complete before its path is
// handed to a zekctl process.
std::string FileWith(const testsupport::TestEnvironment& env, const char* name, const std::string& text)
{
    const fs::path path = env.root() / name;
    std::ofstream(path) << text;
    return path.string();
}

// The frame hub registered on a private bus; stopped by its process id.
class HubOnPrivateBus : public ::testing::Test {
protected:
    // Registers the hub without leaving it running: a test starts with no owner of the hub's name,
    // and the first call that needs the hub brings it up on the private bus.
    void SetUp() override
    {
        const auto r = testsupport::Run({(testsupport::BuildBin() / "framehub").string(), "/REGSERVER"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // The hub is not waited for as a child; its process id comes from the bus, and its end is seen
    // when its name has no owner any more. A test that never started the hub finds no owner and
    // has nothing to stop. The members still exist here, so the bus can be asked.
    void TearDown() override
    {
        if (const auto pid = bus_.NameOwnerPid(vlkbus::kHubName)) {
            kill(*pid, SIGTERM);
            testsupport::WaitUntil([&] { return !bus_.NameHasOwner(vlkbus::kHubName); });
        }
    }

    // Must stay ahead of bus_, whose initializer takes the service folder from it. Destruction
    // runs the other way round, so the bus goes while its environment still exists.
    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_{env_.service_dir()};
};

TEST_F(HubOnPrivateBus, DefaultMappingIsReadAndSetThroughTheConfigurationObject)
{
    const RunResult first = Zekctl({"hub", "default-mapping"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "0\tNo server\n");
    EXPECT_TRUE(bus_.NameHasOwner(vlkbus::kHubName));  // started by the call

    // Setting and the read after it are separate zekctl processes, so the 6 in the second answer
    // must have been kept outside zekctl.
    const RunResult set = Zekctl({"hub", "default-mapping", "6"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "6\tZEK Serial\n");
    EXPECT_EQ(Zekctl({"hub", "default-mapping"}).out, "6\tZEK Serial\n");
}

TEST_F(HubOnPrivateBus, ADefaultMappingTheHubCannotStoreEndsWithStatusFive)
{
    // This read starts the hub before the blocker exists, so what fails later is the storing alone
    // and not the hub's start.
    ASSERT_EQ(Zekctl({"hub", "default-mapping"}).status, 0);
    // A folder where the hub's new settings file goes: no write gets through.
    const fs::path blocker = env_.user_registry() / "software" / "vlk" / "vlk_framehub" / "@values.ini.new";
    // create_directories returns true only when it made something, so the assertion also shows
    // that the new settings file was not there already.
    ASSERT_TRUE(fs::create_directories(blocker));

    const RunResult set = Zekctl({"hub", "default-mapping", "6"});
    EXPECT_EQ(set.status, 5);
    EXPECT_EQ(set.out, "");
    EXPECT_EQ(set.err, "zekctl: default mapping 6 set for this run, but not stored: the frame hub cannot write its "
                       "settings\n");
    // Status 5 does not mean that the change was taken back: the running hub goes on answering
    // with 6, as the message says with "for this run".
    EXPECT_EQ(Zekctl({"hub", "default-mapping"}).out, "6\tZEK Serial\n");
}

TEST_F(HubOnPrivateBus, ClientsAreListedOneRouteALineFromARunningHubOnly)
{
    const RunResult idle = Zekctl({"hub", "clients"});
    EXPECT_EQ(idle.status, 0) << idle.err;
    EXPECT_EQ(idle.out, "");
    EXPECT_TRUE(Contains(idle.err, "not running")) << idle.err;
    EXPECT_FALSE(bus_.NameHasOwner(vlkbus::kHubName));  // listing starts nothing

    // The test plays the hub's clients itself. These calls also bring up the hub, which had no
    // owner on the bus a moment ago, so the next listing finds it running.
    auto connection = sdbus::createSessionBusConnection();
    vlkbus::HubClient hub(*connection);
    ASSERT_TRUE(hub.CDNewClient(7, "Werkstatt"));
    ASSERT_TRUE(hub.CDAddMapping(7, 100, 101, "ZEK", "RPC_DSP"));
    ASSERT_TRUE(hub.CDAddMapping(7, 200, 201, "ZEK", "RPC_DSP"));
    ASSERT_TRUE(hub.CDNewClient(8, "leer"));

    const RunResult listed = Zekctl({"hub", "clients"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Client 7 has two mappings and gets two lines that repeat its first four fields. Client 8 has
    // none and still gets one line, with the four route fields empty, so every line keeps its
    // eight tab-separated fields.
    EXPECT_EQ(listed.out,
              "7\tWerkstatt\t0\tNo server\t100\t101\tZEK\tRPC_DSP\n"
              "7\tWerkstatt\t0\tNo server\t200\t201\tZEK\tRPC_DSP\n"
              "8\tleer\t0\tNo server\t\t\t\t\n");
}

TEST(ZekctlBus, AServerThatIsNotRegisteredIsNamedAsSuch)
{
    // Nothing is registered on this bus, unlike in the fixture above. A command that needs the
    // server ends with status 3, while a disconnect has nothing left to do without a server and
    // ends with 0.
    testsupport::TestEnvironment env;
    testsupport::PrivateBus bus(env.service_dir());
    const RunResult r = Zekctl({"hub", "default-mapping"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(r.err, "the frame hub is not registered")) << r.err;

    const RunResult idle = Zekctl({"line", "disconnect"});
    EXPECT_EQ(idle.status, 0) << idle.err;
    EXPECT_EQ(idle.out, "the serial line server is not running\n");
    EXPECT_FALSE(bus.NameHasOwner(vlkbus::kSerialName));
}

TEST(ZekctlLine, PortsListsTheMachinesPortsThenTheExtraPorts)
{
    struct Case {
        const char* what;
        std::string user;     // "" = no user value
        std::string machine;  // "" = no machine value
        std::vector<std::string> extra;
    };
    // In the first case the blanks around the entries go, the last semicolon makes no empty entry,
    // and /tmp/m does not show because a user value replaces the machine's list instead of adding
    // to it.
    const Case cases[] = {
        {"the user's list", " /tmp/a ; /tmp/b;", "/tmp/m", {"/tmp/a", "/tmp/b"}},
        {"the machine's list when the user has none", "", "/tmp/m", {"/tmp/m"}},
        {"none", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new environment for each case, since a user value left over from the first would hide
        // the machine's list in the second.
        testsupport::TestEnvironment env;
        if (!c.user.empty()) {
            ASSERT_NO_FATAL_FAILURE(WriteSetting(vlk::RegHive::CurrentUser, c.user));
        }
        if (!c.machine.empty()) {
            ASSERT_NO_FATAL_FAILURE(WriteSetting(vlk::RegHive::LocalMachine, c.machine));
        }
        // The expected text is built from the ports that this computer really has, so the test
        // holds on one with none as on one with several. Extra ports are numbered on from there:
        // with two machine ports, /tmp/a is 2 and /tmp/b is 3.
        std::string expected;
        const auto machine_ports = uartgate::FindSerialPorts();
        for (std::size_t i = 0; i < machine_ports.size(); ++i)
            expected += std::to_string(i) + "\t" + machine_ports[i].device + "\t" + machine_ports[i].name + "\n";
        for (std::size_t i = 0; i < c.extra.size(); ++i)
            expected += std::to_string(machine_ports.size() + i) + "\t" + c.extra[i] + "\textra port\n";
        const RunResult r = Zekctl({"line", "ports"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected);
    }
}

TEST(ZekctlLine, ConnectRefusesWhatNamesNoUsablePort)
{
    testsupport::TestEnvironment env;
    const std::string missing = (env.root() / "no-such-tty").string();
    // The refusals are of several kinds: no port given, a path that does not exist, an index past
    // the end, a negative one, and rates that are zero, above 65535, or within 16 bits but not in
    // the line's list.
    const std::vector<std::string> cases[] = {
        {"line", "connect"},
        {"line", "connect", missing},
        {"line", "connect", "9999"},
        {"line", "connect", "-1"},
        {"line", "connect", "0", "--baud", "0"},
        {"line", "connect", "0", "--baud", "115200"},  // the server takes a 16-bit rate
        {"line", "connect", "0", "--baud", "12345"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const RunResult r = Zekctl(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err, "");
    }
    // A path that was refused must not stay behind in the settings, or later port lists would show
    // a device that was never there.
    EXPECT_EQ(UserExtraPorts(), "");

    // A rate the line does not take is named as such, with the rates it takes.
    const RunResult rate = Zekctl({"line", "connect", missing, "--baud", "12345"});
    EXPECT_EQ(rate.err, "zekctl: unsupported baud rate 12345 (the line takes 50, 75, 110, 134, 150, 200, 300, 600, "
                        "1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600)\n");
}

// Members are initialized in the order of their declaration, so road_ must stay ahead of line_,
// which is read from its relay. Since numbering starts at 0, machine_ports_ is also the index of
// the first extra port.
class ZekctlLineChain : public ::testing::Test {
protected:
    ZekctlLineChain() : line_(road_.relay().line_path()) {}

    // Empty while no server owns the name. Comparing the value before and after a command shows
    // whether the server was restarted.
    std::optional<pid_t> bus_pid() const { return road_.bus().NameOwnerPid(vlkbus::kSerialName); }

    chain::Chain road_{chain::Relay{24, {"--hardware", "3"}}};
    std::string line_;  // relay-sim's pty, the extra port that the chain lists
    std::size_t machine_ports_ = uartgate::FindSerialPorts().size();
};

TEST_F(ZekctlLineChain, ConnectAddsAnUnlistedDeviceToTheExtraPortsAndOpensIt)
{
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, uartgate::kSettingsKey, false, key),
              vlk::RegStatus::Ok);
    // Takes away the user's list that the chain made, so that only the machine's list applies and
    // line_ is an unlisted device.
    ASSERT_EQ(key.DeleteValue(uartgate::kExtraPortsValue), vlk::RegStatus::Ok);
    ASSERT_NO_FATAL_FAILURE(WriteSetting(vlk::RegHive::LocalMachine, "/dev/machine-extra"));
    // The machine's extra port takes the index machine_ports_ and the added device the next one:
    // without any machine ports, /dev/machine-extra is 0 and line_ is 1.
    const std::string index = std::to_string(machine_ports_ + 1);

    const RunResult connect = Zekctl({"line", "connect", line_});
    ASSERT_EQ(connect.status, 0) << connect.err;
    EXPECT_EQ(connect.out, "connected " + line_ + " (port " + index + ") at 19200 baud\n");
    // A user value hides the machine's list, so the new value has to carry that list along. With
    // line_ alone in it, /dev/machine-extra would vanish and line_ would move down by one index.
    EXPECT_EQ(UserExtraPorts(), "/dev/machine-extra;" + line_);  // the machine's list stays in effect
    const RunResult info = Zekctl({"info"});
    EXPECT_EQ(info.status, 0) << info.err;

    EXPECT_EQ(Zekctl({"line", "disconnect"}).out, "disconnected\n");
    // Connecting by index reaches the device that the first call added, and the list checked below
    // is unchanged: a device that is already listed is not added again.
    const RunResult again = Zekctl({"line", "connect", index, "--baud", "9600"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "connected " + line_ + " (port " + index + ") at 9600 baud\n");
    EXPECT_EQ(UserExtraPorts(), "/dev/machine-extra;" + line_);

    // -q leaves out the confirmations, and only them.
    for (const std::vector<std::string>& quiet :
         {std::vector<std::string>{"-q", "line", "disconnect"}, {"-q", "line", "connect", index}}) {
        // The order of the two runs counts: the first closes the line, the second opens it again.
        // As neither prints anything, only the info call after the loop shows that the quiet
        // connect took effect.
        const RunResult r = Zekctl(quiet);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "") << quiet[2];
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(Zekctl({"info"}).status, 0) << "connected";
}

// A port chosen by a stable name (a link, as /dev/serial/by-id has them)
// is confirmed with that name and the device behind it.
TEST_F(ZekctlLineChain, AConnectionByALinkNamesTheLinkAndItsDevice)
{
    const fs::path link = road_.env().root() / "usb-Adapter_A1-if00-port0";
    fs::create_symlink(line_, link);
    const RunResult connect = Zekctl({"line", "connect", link.string()});
    ASSERT_EQ(connect.status, 0) << connect.err;
    // The chain already lists line_ at machine_ports_. The link leads to the same device but is a
    // different path, so it becomes an entry of its own behind it.
    const std::string index = std::to_string(machine_ports_ + 1);
    EXPECT_EQ(connect.out, "connected " + link.string() + " = " + fs::canonical(line_).string() + " (port " + index +
                               ") at 19200 baud\n");
    EXPECT_EQ(Zekctl({"info"}).status, 0);
}

TEST_F(ZekctlLineChain, AServerWithAnOlderPortListIsNotLeftOnTheWrongDevice)
{
    ASSERT_TRUE(road_.ConnectLine());  // the server runs and lists [machine ports, line_]
    testsupport::PtyPair other;
    ASSERT_NO_FATAL_FAILURE(
        WriteSetting(vlk::RegHive::CurrentUser, other.slave_path() + ";" + line_));

    // In the settings the index machine_ports_ now means the other device, while the running
    // server still has line_ there. Asked for that index, the server opens line_, and zekctl has
    // to notice this and end with status 3 instead of confirming.
    const RunResult moved = Zekctl({"line", "connect", other.slave_path()});
    EXPECT_EQ(moved.status, 3);
    EXPECT_TRUE(Contains(moved.err, "opened another device")) << moved.err;

    // A port added while the server runs is listed by it when it is asked for it.
    const auto server = bus_pid();
    testsupport::PtyPair third;
    const RunResult added = Zekctl({"line", "connect", third.slave_path()});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "connected " + third.slave_path() + " (port " + std::to_string(machine_ports_ + 2) +
                             ") at 19200 baud\n");
    EXPECT_EQ(bus_pid(), server) << "no restart";
    // Only the named entry goes; the two written before it keep their order.
    EXPECT_EQ(Zekctl({"line", "forget", third.slave_path()}).out, third.slave_path() + " is no extra port any more\n");
    EXPECT_EQ(UserExtraPorts(), other.slave_path() + ";" + line_);
}

// The port is locked as other serial programs lock it, and a port that
// another program holds is refused with the holder of its lock named, not
// a process that merely keeps the device open (here the test, which keeps
// the pseudo-terminal).
TEST_F(ZekctlLineChain, APortThatAnotherProgramLocksIsRefusedWithItsHolderNamed)
{
    // The lock is taken in a child so that its holder has a process id different from the test's,
    // which also has the pseudo-terminal open. The pipe tells the test when the lock is in place.
    testsupport::PtyPair pty;
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t locker = ::fork();
    ASSERT_GE(locker, 0);
    // The child must not return into the test framework, so it sleeps until it is killed. Its open
    // descriptor keeps the lock for that long.
    if (locker == 0) {
        const int fd = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        // A failure is reported as 0 instead of by silence, so the test gets an answer either way.
        const char locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        [[maybe_unused]] const auto told = ::write(ready[1], &locked, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char locked = 0;
    pollfd wait{ready[0], POLLIN, 0};
    // The wait is limited to ten seconds. The test has closed its own write end, so a child that
    // dies early also ends the wait: the read then returns 0 bytes and its assertion fails.
    ASSERT_EQ(::poll(&wait, 1, 10000), 1);
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(locked, 1);
    // The result is taken while the lock is held and checked after the child is gone. Waiting for
    // the child matters too, for its lock is released by then and the next connect can succeed.
    const RunResult refused = Zekctl({"line", "connect", pty.slave_path()});
    ::kill(locker, SIGKILL);
    ::waitpid(locker, nullptr, 0);
    EXPECT_EQ(refused.status, 3);
    EXPECT_TRUE(Contains(refused.err, "it is in use by process " + std::to_string(locker) + " (")) << refused.err;

    // The same device is accepted once the lock is gone, so the refusal came from the lock and not
    // from the device.
    ASSERT_EQ(Zekctl({"line", "connect", pty.slave_path()}).status, 0);
    // TIOCEXCL refuses the open itself, except to root, who meets the lock.
    const int other = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (other < 0) {
        EXPECT_EQ(errno, EBUSY);
    } else {
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the serial line server holds the lock";
        EXPECT_EQ(errno, EWOULDBLOCK);
        ::close(other);
    }
    EXPECT_EQ(Zekctl({"line", "disconnect"}).status, 0);
}

// A device taken for exclusive use without a lock (or left so by a program
// that ended) names no process: the one that keeps it open is no holder.
TEST_F(ZekctlLineChain, APortInExclusiveUseWithoutALockHolderIsInUseWithoutAName)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens a device in exclusive use";
    testsupport::PtyPair pty;
    const int taken = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(taken, 0);
    // From here on a further open of this device fails with EBUSY for anyone but root. No flock is
    // taken, so there is no lock holder to name.
    ASSERT_EQ(::ioctl(taken, TIOCEXCL), 0);
    const RunResult refused = Zekctl({"line", "connect", pty.slave_path()});
    EXPECT_EQ(refused.status, 3);
    EXPECT_TRUE(Contains(refused.err, "(port ")) << refused.err;
    EXPECT_TRUE(Contains(refused.err, "): it is in use (no process holds its lock")) << refused.err;
    EXPECT_FALSE(Contains(refused.err, "by process")) << refused.err;
    ::ioctl(taken, TIOCNXCL);
    ::close(taken);
}

TEST(ZekctlPassword, CommandsNeedTheCurrentPasswordAsTheDialogsDo)
{
    testsupport::TestEnvironment env;
    const std::string old_igr = FileWith(env, "qmv", "qmv\n");
    const std::string neu = FileWith(env, "neu", "neu\r\n");
    // Differs from the stored password in case only, so a comparison that ignored case would let
    // it through.
    const std::string wrong = FileWith(env, "wrong", "QMV\n");
    const std::string empty = FileWith(env, "empty", "\n");
    const std::string two_lines = FileWith(env, "two", "drei\nneu\n");  // the new I>> password, then the current
    struct Step {
        std::vector<std::string> args;
        std::string stdin_text;
        int status;
    };
    // The steps share one store, and each relies on what the ones before left. The I>> password
    // goes from qmv to neu to drei, the write password from none to qmv to neu to zwei. The same
    // delete-write call ends with 0 while none is set and with 4 once there is one. That neu is
    // accepted later also shows that the "\r\n" of its file was not taken into the password.
    const Step steps[] = {
        {{"password", "seed-initial", "--password-file", "-"}, "qmv\n", 0},
        {{"password", "set-igr", "--old-password-file", wrong, "--password-file", neu}, "", 4},
        {{"password", "set-igr", "--old-password-file", old_igr, "--password-file", empty}, "", 4},
        {{"password", "set-igr", "--old-password-file", old_igr, "--password-file", neu}, "", 0},
        {{"password", "delete-write", "--password-file", wrong}, "", 0},  // none set: nothing to do
        {{"password", "set-write", "--password-file", old_igr}, "", 0},   // the first needs no old one
        {{"password", "set-write", "--old-password-file", wrong, "--password-file", neu}, "", 4},
        {{"password", "delete-write", "--password-file", wrong}, "", 4},
        {{"password", "set-write", "--old-password-file", old_igr, "--password-file", neu}, "", 0},
        // With a password set, one file without a second line is not enough; the second line is the current one.
        {{"password", "set-write", "--password-file", old_igr}, "", 2},
        {{"password", "set-write", "--password-file", "-"}, "zwei\nfalsch\n", 4},
        {{"password", "set-write", "--password-file", "-"}, "zwei\nneu\n", 0},
        {{"password", "set-igr", "--password-file", two_lines}, "", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.args[1] + " " + s.args.back());
        const RunResult r = Zekctl(s.args, s.stdin_text);
        EXPECT_EQ(r.status, s.status) << r.err;
    }
    // Asks the store directly, so the outcome does not rest on zekctl's own status.
    EXPECT_TRUE(zek::CPasswordStore().CheckIGrPassword("drei"));
    EXPECT_FALSE(zek::CPasswordStore().CheckIGrPassword("qmv"));
    EXPECT_TRUE(zek::CPasswordStore().CheckWritePassword("zwei"));
    // This refused call leaves the write password at zwei, which the delete below then has to
    // give.
    const RunResult one_line = Zekctl({"password", "set-write", "--password-file", neu});
    EXPECT_TRUE(Contains(one_line.err, "give the current one with --old-password-file F, or as the second line"))
        << one_line.err;

    EXPECT_EQ(Zekctl({"password", "delete-write", "--password-file", "-"}, "zwei\n").status, 0);
    EXPECT_FALSE(zek::CPasswordStore().HasWritePassword());
}

TEST(ZekctlPassword, AMachineHiveThatCannotBeWrittenEndsWithStatusFive)
{
    testsupport::TestEnvironment env;
    const std::string blocker = FileWith(env, "a-file", "");
    testsupport::ScopedEnv hive("VLK_MACHINE_REGISTRY", blocker + "/registry");  // ENOTDIR, also for root
    const std::string password = FileWith(env, "password", "geheim\n");
    // No password was seeded here, so the old one given to set-igr matches nothing stored. The
    // answer is still 5 and not the 4 of a wrong password: the hive that cannot be written is what
    // gets reported.
    const std::vector<std::string> cases[] = {
        {"password", "seed-initial", "--password-file", password},
        {"password", "set-write", "--password-file", password},
        {"password", "set-igr", "--old-password-file", password, "--password-file", password},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[1]);
        const RunResult r = Zekctl(args);
        EXPECT_EQ(r.status, 5);
        EXPECT_TRUE(Contains(r.err, "Failed to set Password!")) << r.err;
        EXPECT_TRUE(Contains(r.err, blocker)) << r.err;
    }
}

// Machine settings in folders that the user may make are the user's to
// write, however many of them are still to be made; below a folder that the
// user cannot write, only root may.
TEST(ZekctlPassword, TheMachineHiveIsTheUsersWhereTheUserMayMakeItsFolders)
{
    testsupport::TestEnvironment env;
    const std::string password = FileWith(env, "password", "geheim\n");
    {
        // None of the three folders exists yet, so the command has to make them all. The check
        // stays inside this block because the store must look at the same hive, and the variable
        // is set only here.
        testsupport::ScopedEnv hive("VLK_MACHINE_REGISTRY", (env.root() / "not" / "made" / "machine").string());
        const RunResult seeded = Zekctl({"password", "seed-initial", "--password-file", password});
        EXPECT_EQ(seeded.status, 0) << seeded.err;
        EXPECT_TRUE(zek::CPasswordStore().CheckIGrPassword("geheim"));
    }
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes every folder";
    const fs::path closed = env.root() / "closed";
    fs::create_directory(closed);
    // Without the owner's write permission the folder can be entered and read, but nothing can be
    // made in it, so the registry folder below it cannot come into being.
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    testsupport::ScopedEnv hive("VLK_MACHINE_REGISTRY", (closed / "registry" / "machine").string());
    const RunResult refused = Zekctl({"password", "seed-initial", "--password-file", password});
    fs::permissions(closed, fs::perms::owner_all);
    EXPECT_EQ(refused.status, 5);
    EXPECT_TRUE(Contains(refused.err, "which only root may change: run this as root")) << refused.err;
    EXPECT_TRUE(Contains(refused.err, "nothing was changed")) << refused.err;
}

// zekctl with a pseudo-terminal as its controlling terminal, answering each
// prompt in turn; the screen is everything the terminal showed.
struct TerminalRun {
    // Stays -1 when the fork failed or the program did not exit by itself, as after a signal. A
    // zekctl that could not be executed shows as 127.
    int status = -1;
    std::string screen;
};

// Runs until the terminal closes or 60 seconds have passed, then collects the exit status. Answers
// for which no prompt came are never sent.
TerminalRun RunOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& answers)
{
    std::vector<std::string> argv = {(testsupport::BuildBin() / "zekctl").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers lead into the strings of argv, which must not change until the exec. Both are
    // built before the fork, so the child has nothing to do but execute.
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execv(raw[0], raw.data());
        _exit(127);
    }
    TerminalRun run;
    if (pid < 0)
        return run;
    std::size_t answered = 0;
    std::size_t prompt_from = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{master, POLLIN, 0};
        // The short wait brings the loop back to its deadline even when the program shows nothing.
        if (poll(&fd, 1, 100) > 0) {
            char buf[256];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                break;  // EIO: the child closed the terminal
            run.screen.append(buf, static_cast<std::size_t>(n));
        }
        // Output may come in pieces, so a prompt counts once the whole screen ends with ": ". The
        // size check keeps one prompt from being answered twice: "new write password: " has 20
        // characters, so after its answer prompt_from is 20 and the next answer waits until more
        // has appeared.
        if (answered < answers.size() && run.screen.size() > prompt_from && run.screen.ends_with(": ")) {
            const std::string line = answers[answered++] + "\n";
            EXPECT_EQ(write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
            prompt_from = run.screen.size();
        }
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    close(master);
    return run;
}

TEST(ZekctlPassword, TheTerminalPromptDoesNotEchoAndAsksANewPasswordTwice)
{
    testsupport::TestEnvironment env;
    struct Case {
        const char* what;
        std::vector<std::string> answers;
        int status;
        std::vector<std::string> prompts;
    };
    // The cases build on one another. Differing entries must store nothing, or the second case
    // would be asked for a current password first; the second stores Geheim1, which the third
    // gives as the current one.
    const Case cases[] = {
        {"entries differ", {"Geheim1", "Geheim2"}, 4, {"new write password: ", "again: "}},
        {"first password", {"Geheim1", "Geheim1"}, 0, {"new write password: ", "again: "}},
        {"change", {"Geheim1", "Geheim3", "Geheim3"}, 0, {"current write password: ", "new write password: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TerminalRun run = RunOnTerminal({"password", "set-write"}, c.answers);
        EXPECT_EQ(run.status, c.status) << run.screen;
        for (const std::string& prompt : c.prompts)
            EXPECT_TRUE(Contains(run.screen, prompt)) << run.screen;
        // All the answers contain "Geheim", so one search covers every entry. A terminal left with
        // its echo on would have put them on the screen.
        EXPECT_FALSE(Contains(run.screen, "Geheim")) << run.screen;
    }
    EXPECT_TRUE(zek::CPasswordStore().CheckWritePassword("Geheim3"));
}

// On a terminal the list has a header row, and none with -q.
TEST(ZekctlLine, PortsHaveAHeaderRowOnATerminalOnly)
{
    testsupport::TestEnvironment env;
    ASSERT_NO_FATAL_FAILURE(WriteSetting(vlk::RegHive::CurrentUser, "/tmp/a"));
    const TerminalRun shown = RunOnTerminal({"line", "ports"}, {});
    EXPECT_EQ(shown.status, 0) << shown.screen;
    // Searching backwards from position 0 can only match at the start, so the header must be the
    // very first output. The terminal turns each "\n" into "\r\n", hence the line end expected
    // here.
    EXPECT_EQ(shown.screen.rfind("index\tdevice\tname\r\n", 0), 0u) << shown.screen;
    const TerminalRun quiet = RunOnTerminal({"-q", "line", "ports"}, {});
    EXPECT_EQ(quiet.status, 0) << quiet.screen;
    EXPECT_EQ(quiet.screen.find("index\t"), std::string::npos) << quiet.screen;
    // The port's own row must still be there, so -q is seen to drop the header and not the list.
    EXPECT_NE(quiet.screen.find("\t/tmp/a\textra port"), std::string::npos) << quiet.screen;
    EXPECT_EQ(Zekctl({"line", "ports"}).out.find("index\t"), std::string::npos) << "no header into a pipe";
}

}  // namespace
