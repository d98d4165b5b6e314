/*
 * Checks the service files through which a D-Bus session bus starts programs on demand: how they
 * are written, replaced, removed and refused, and that a real bus can start a program from one.
 * The fixture gives each of its tests a service directory and a session address that leads
 * nowhere; the one test that needs a bus starts a private one on top of that. The tests after the
 * fixture's need no bus: they feed argument lists to the switch parsers and ask for the path of
 * the running program.
 */
#include "platform/dbus_activation.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>


namespace vlk {
namespace {

using testsupport::ReadFile;

// StartServiceByName on the bus; the D-Bus error name when it fails.
std::string StartService(const std::string& name)
{
    // Both outcomes come back as text, so a test compares one string: "started 1" for a reply of
    // 1, or the bare error name.
    try {
        auto connection = sdbus::createSessionBusConnection();
        auto bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        uint32_t reply = 0;
        // The method takes a string and an unsigned 32-bit value for its flags. The u in 0u
        // matters: a plain 0 would go out as a signed integer and the signature would not match.
        bus->callMethod("StartServiceByName")
            .onInterface("org.freedesktop.DBus")
            .withArguments(name, 0u)
            .storeResultsTo(reply);
        return "started " + std::to_string(reply);
    } catch (const sdbus::Error& e) {
        return e.getName();
    }
}

// env_ has to come first because no_bus_ builds its address from env_.root(). On the way out the
// variable is restored before the environment goes.
class DbusActivationTest : public ::testing::Test {
protected:
    testsupport::TestEnvironment env_;
    // No bus unless a test starts its own: the reload must never reach a real session.
    testsupport::ScopedEnv no_bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (env_.root() / "no-bus").string()};
};

TEST_F(DbusActivationTest, WritesAServiceFileThatStartsTheProgramWithEmbedding)
{
    EXPECT_EQ(ActivationDirectory(), env_.service_dir());
    std::string error;
    ASSERT_TRUE(WriteActivationFile("VLK_Framehub.Application", "/opt/vlk/bin/framehub", &error)) << error;
    EXPECT_EQ(ReadFile(env_.service_dir() / "VLK_Framehub.Application.service"),
              "[D-BUS Service]\nName=VLK_Framehub.Application\nExec=/opt/vlk/bin/framehub -Embedding\n");
    // Written again it is replaced, and no temporary file stays behind.
    ASSERT_TRUE(WriteActivationFile("VLK_Framehub.Application", "/usr/bin/framehub"));
    // The space after the path belongs to the search: it shows that the path ends there and an
    // argument follows.
    EXPECT_NE(ReadFile(env_.service_dir() / "VLK_Framehub.Application.service").find("Exec=/usr/bin/framehub "),
              std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env_.service_dir()),
                            std::filesystem::directory_iterator()), 1);

    ASSERT_TRUE(RemoveActivationFile("VLK_Framehub.Application", &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(env_.service_dir() / "VLK_Framehub.Application.service"));
    // Removing a file that is already gone counts as success.
    EXPECT_TRUE(RemoveActivationFile("VLK_Framehub.Application"));
}

TEST_F(DbusActivationTest, RefusesNamesAndProgramsThatWouldEscapeTheFile)
{
    // The first six names break the rules for a bus name: a slash, no dot, an empty element, an
    // element that starts with a digit, or nothing at all. The last three have a good name and a
    // bad program: a relative path, a line break that would add a second Exec line, and a byte
    // that is not UTF-8.
    const std::pair<std::string, std::filesystem::path> cases[] = {
        {"../../evil.Name", "/bin/true"},  {"NoDot", "/bin/true"},      {"a..b", "/bin/true"},
        {"a.9b", "/bin/true"},            {"a/b.c", "/bin/true"},      {"", "/bin/true"},
        {"VLK_ok.Name", "relative/prog"}, {"VLK_ok.Name", "/bin/a\nExec=/bin/evil"},
        {"VLK_ok.Name", "/bin/not-utf8-\xff"},
    };
    for (const auto& [name, program] : cases) {
        SCOPED_TRACE(name + " " + program.string());
        std::string error;
        EXPECT_FALSE(WriteActivationFile(name, program, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(RemoveActivationFile("../x.y"));
    // A refusal must also leave nothing behind, not even a temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(env_.service_dir()));
}

TEST_F(DbusActivationTest, WithoutAReachableBusTheFileIsStillWritten)
{
    // The fixture's address has no bus behind it, so nothing can be told to reload. That must not
    // turn a written or removed file into a failure.
    std::string error;
    EXPECT_TRUE(WriteActivationFile("VLK_ZEK_Serial.Application", "/usr/bin/uartgate", &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(env_.service_dir() / "VLK_ZEK_Serial.Application.service"));
    EXPECT_TRUE(RemoveActivationFile("VLK_ZEK_Serial.Application", &error)) << error;
}

TEST_F(DbusActivationTest, TheBusStartsAProgramWhosePathNeedsQuoting)
{
    // A folder name with the characters a shell-like split would break on.
    const auto folder = env_.root() / "Program Files 'VLK' $HOME \\ \"x\" %s";
    std::filesystem::create_directories(folder);
    const auto program = folder / "activation probe";
    // Copied rather than linked, because /proc/<pid>/exe shows the resolved path and would name
    // the original.
    std::filesystem::copy_file(testsupport::BuildBin() / "platform-activation-probe", program);

    const std::string name = "VLK_Test.Activation" + std::to_string(::getpid());
    // Set before the bus starts, so that the program it launches inherits the name it is to take.
    testsupport::ScopedEnv probe_name("VLK_PROBE_BUS_NAME", name);
    testsupport::PrivateBus bus(ActivationDirectory());
    std::string error;
    ASSERT_TRUE(WriteActivationFile(name, program, &error)) << error;

    EXPECT_EQ(StartService(name), "started 1");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bus.NameHasOwner(name); }));
    const auto owner = bus.NameOwnerPid(name);
    ASSERT_TRUE(owner);
    // The link names the file that really runs, so a path cut at a blank or changed by quoting
    // would show here.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(*owner) + "/exe"), program);
    ::kill(*owner, SIGTERM);
    // The name must be free before the last step: while it had an owner, the bus would answer
    // "started 2", already running, instead of an error.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !bus.NameHasOwner(name); }));

    // Once removed, the bus knows the name no more.
    ASSERT_TRUE(RemoveActivationFile(name, &error)) << error;
    EXPECT_EQ(StartService(name), "org.freedesktop.DBus.Error.ServiceUnknown");
}

TEST(StartedByActivation, LooksForTheEmbeddingSwitchAfterTheProgramName)
{
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"framehub", "-Embedding"}, true},
        {{"framehub", "/REGSERVER", "-Embedding"}, true},
        {{"framehub"}, false},
        {{"-Embedding"}, false},
        {{"framehub", "-embedding"}, false},
    };
    // args is a copy on purpose: argv needs writable characters, and the table is const.
    for (auto [args, expected] : cases) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        EXPECT_EQ(StartedByActivation(static_cast<int>(argv.size()), argv.data()), expected) << args.back();
    }
}

TEST(FindRegistrationSwitch, FindsEitherSwitchAnywhereAfterTheProgramName)
{
    using S = RegistrationSwitch;
    // /REGSERVER wins even when it comes second. "/UNREGSERVER" does not contain "/REGSERVER",
    // since its slash stands before the U, so a search for the one cannot hit the other.
    const std::pair<std::vector<std::string>, S> cases[] = {
        {{"uartgate", "/REGSERVER"}, S::Register},
        {{"uartgate", "-x/REGSERVERy"}, S::Register},  // anywhere in the line, as in a raw command line
        {{"uartgate", "/UNREGSERVER"}, S::Unregister},
        {{"uartgate", "/UNREGSERVER", "/REGSERVER"}, S::Register},
        {{"uartgate", "/regserver"}, S::None},  // case-sensitive
        {{"/REGSERVER"}, S::None},              // the program's own name does not count
        {{"uartgate", "-Embedding"}, S::None},
    };
    for (auto [args, expected] : cases) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        EXPECT_EQ(FindRegistrationSwitch(static_cast<int>(argv.size()), argv.data()), expected) << args.back();
    }
}

TEST(CurrentProgramPath, IsTheRunningTestProgram)
{
    // This is the file name of the test binary, so renaming the binary means changing this line.
    EXPECT_EQ(CurrentProgramPath().filename(), "platform_process_tests");
    EXPECT_TRUE(CurrentProgramPath().is_absolute());
}

}  // namespace
}  // namespace vlk
