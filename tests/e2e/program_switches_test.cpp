// --help and --version of the installed programs: each prints its text and
// ends with status 0, and a server starts nothing and writes no activation
// file on the way.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbus/clients.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramSwitches, HelpAndVersionPrintTheirTextAndStartNothing)
{
    testsupport::TestEnvironment env;
    testsupport::PrivateBus bus(env.service_dir());
    struct Case {
        std::vector<std::string> args;  // the program, then its words
        std::string head;               // how stdout begins
    };
    const Case cases[] = {
        {{"framehub", "--help"}, "usage: framehub "},
        {{"framehub", "-h"}, "usage: framehub "},
        {{"framehub", "-Embedding", "--help"}, "usage: framehub "},
        {{"framehub", "--version"}, "Frame Hub 1."},
        {{"uartgate", "--help"}, "usage: uartgate "},
        {{"uartgate", "--version"}, "VLK ZEK Serial Server 1."},
        {{"linetap", "--help"}, "usage: linetap "},
        {{"relay-sim", "--version"}, "relay-sim 1."},
        {{"relay-sim", "--help"}, "usage: relay-sim "},
        {{"relay-sim", "--device-version", "7", "--version"}, "relay-sim 1."},
        {{"linetap", "--version"}, "linetap 1."},
        {{"zekctl", "--version"}, "zekctl 1."},
        {{"zekctl", "--help"}, "usage: zekctl "},
        {{"zek", "--help"}, "usage: zek "},
        {{"zek", "--version"}, "ZEK 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        std::vector<std::string> argv = c.args;
        argv[0] = (testsupport::BuildBin() / argv[0]).string();
        const testsupport::RunResult r = testsupport::Run(argv);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.head, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(fs::exists(env.service_dir()) && !fs::is_empty(env.service_dir())) << "no activation file";
    for (const char* name : {vlkbus::kHubName, vlkbus::kHubConfigName, vlkbus::kSerialName})
        EXPECT_FALSE(bus.NameHasOwner(name)) << name;
}

// zek is a desktop program: without a display (none set, or one that is
// not there) it says what it needs and ends with status 1, not with Qt's
// abort.
TEST(ProgramSwitches, ZekWithoutADisplaySaysItNeedsOneAndEndsWithStatusOne)
{
    const std::string zek = (testsupport::BuildBin() / "zek").string();
    const std::vector<std::vector<std::string>> starts = {
        {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", zek},
        {"env", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", "DISPLAY=:97", zek},
    };
    for (const auto& argv : starts) {
        SCOPED_TRACE(argv[argv.size() - 2]);
        const testsupport::RunResult r = testsupport::Run(argv);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("zek: zek is a desktop program and found no display"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
