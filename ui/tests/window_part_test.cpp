// The servers' window parts, on the real programs: the programs link no Qt
// Widgets; without a display they run and serve without loading their
// window part; where a window can show, the part is loaded (beside the
// program, or in ../lib/vlk as installed) and Raise shows the window; a
// part that is missing, broken, another program's or another build's is
// said on stderr, and the server serves all the same, ends as it would
// with its window, and refuses Raise with an error.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "dbus/clients.h"
#include "testsupport/testsupport.h"
#include "ui/raise_object.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Server {
    const char* program;
    const char* bus_name;
    const char* part;
    const char* other_part;  // the other server's, for a part of the wrong program
    std::function<bool(sdbus::IConnection&)> serves;
    // Ends the server that serves (the activated hub's last client leaves,
    // ZEKCloseApp), as its window would.
    std::function<void(sdbus::IConnection&)> end;
};

const Server kServers[] = {
    {"framehub", vlkbus::kHubName, "libFramehubWindow.so", "libUartgateWindow.so",
     [](sdbus::IConnection& c) {
         vlkbus::HubClient hub(c);
         return hub.CDNewClient(1, "probe") && hub.CDAddMapping(1, 100, 101, "RPC_DSP", "ZEK");
     },
     [](sdbus::IConnection& c) { EXPECT_TRUE(vlkbus::HubClient(c).CDRemClient(1)); }},
    {"uartgate", vlkbus::kSerialName, "libUartgateWindow.so", "libFramehubWindow.so",
     [](sdbus::IConnection& c) { return vlkbus::SerialClient(c).ZEKNewClient(1, "probe"); },
     [](sdbus::IConnection& c) { vlkbus::SerialClient(c).ZEKCloseApp(); }},
};

// No display and no platform: nowhere a window could show.
const std::vector<std::string> kNoDisplay{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
const std::vector<std::string> kOffscreen{"QT_QPA_PLATFORM=offscreen"};

std::string Needed(const fs::path& file)
{
    const auto result = testsupport::Run({"readelf", "-d", file.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

class WindowPartTest : public ::testing::TestWithParam<Server> {
protected:
    // Starts the program as activation does and waits for its bus name.
    std::unique_ptr<testsupport::ChildProcess> Start(const fs::path& program, const std::vector<std::string>& env)
    {
        auto child = std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{program.string(), "-Embedding"}, env, fs::path{}, err_);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return bus_.NameHasOwner(GetParam().bus_name); }))
            << testsupport::ReadFile(err_);
        return child;
    }

    static void Stop(testsupport::ChildProcess& child)
    {
        child.Signal(SIGTERM);
        EXPECT_EQ(child.Wait(10s), 0);
    }

    // Raise's error name, empty when the window was raised.
    std::string Raise()
    {
        auto window = sdbus::createProxy(*connection_, GetParam().bus_name, "/Application");
        try {
            window->callMethod(window->createMethodCall(VLK::Window_adaptor::INTERFACE_NAME, "Raise"));
            return {};
        } catch (const sdbus::Error& e) {
            return e.getName();
        }
    }

    static std::string Maps(const testsupport::ChildProcess& child)
    {
        return testsupport::ReadFile("/proc/" + std::to_string(child.pid()) + "/maps");
    }

    // A copy of the program in a folder of its own, laid out as installed.
    fs::path InstalledCopy()
    {
        const fs::path bin = env_.root() / "install" / "bin";
        fs::create_directories(bin);
        fs::create_directories(LibDir());
        fs::copy_file(testsupport::BuildBin() / GetParam().program, bin / GetParam().program,
                      fs::copy_options::overwrite_existing);
        return bin / GetParam().program;
    }
    fs::path LibDir() const { return env_.root() / "install" / "lib" / "vlk"; }

    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_{env_.service_dir()};
    std::unique_ptr<sdbus::IConnection> connection_ = sdbus::createSessionBusConnection();
    const fs::path err_ = env_.root() / "stderr";
};

TEST_P(WindowPartTest, TheProgramLinksNoQtWidgetsAndItsPartDoes)
{
    const std::string program = Needed(testsupport::BuildBin() / GetParam().program);
    EXPECT_NE(program.find("libQt6Core"), std::string::npos) << program;
    EXPECT_EQ(program.find("libQt6Widgets"), std::string::npos) << program;
    EXPECT_EQ(program.find("libQt6Gui"), std::string::npos) << program;
    EXPECT_NE(Needed(testsupport::BuildBin() / GetParam().part).find("libQt6Widgets"), std::string::npos);
}

TEST_P(WindowPartTest, WithoutADisplayTheServerServesWithoutItsPart)
{
    auto server = Start(testsupport::BuildBin() / GetParam().program, kNoDisplay);
    EXPECT_TRUE(GetParam().serves(*connection_));
    const std::string maps = Maps(*server);
    EXPECT_EQ(maps.find(GetParam().part), std::string::npos);
    EXPECT_EQ(maps.find("libQt6Widgets"), std::string::npos);
    EXPECT_EQ(Raise(), vlk::kNoWindowError);
    GetParam().end(*connection_);
    EXPECT_EQ(server->Wait(10s), 0) << "the server did not end without its window";
}

TEST_P(WindowPartTest, WhereAWindowCanShowThePartIsLoadedAndRaised)
{
    auto server = Start(testsupport::BuildBin() / GetParam().program, kOffscreen);
    EXPECT_NE(Maps(*server).find((testsupport::BuildBin() / GetParam().part).string()), std::string::npos);
    EXPECT_EQ(Raise(), "");
    EXPECT_TRUE(GetParam().serves(*connection_));
    Stop(*server);

    // Installed: the part in ../lib/vlk.
    const fs::path program = InstalledCopy();
    fs::copy_file(testsupport::BuildBin() / GetParam().part, LibDir() / GetParam().part);
    server = Start(program, kOffscreen);
    EXPECT_NE(Maps(*server).find((LibDir() / GetParam().part).string()), std::string::npos);
    EXPECT_EQ(Raise(), "");
    Stop(*server);
}

TEST_P(WindowPartTest, AMissingBrokenForeignOrOtherBuildsPartLeavesTheServerServing)
{
    const struct {
        const char* name;
        std::function<void(const fs::path& part)> lay;
        const char* reason;
    } cases[] = {
        {"missing", [](const fs::path&) {}, "No such file"},
        {"broken", [](const fs::path& part) { std::ofstream(part) << "no library"; }, "file too short"},
        {"foreign",
         [&](const fs::path& part) { fs::copy_file(testsupport::BuildBin() / GetParam().other_part, part); },
         "the window part of"},
        {"another build",
         [](const fs::path& part) { fs::copy_file(testsupport::BuildBin() / "libwindow_part_other_build.so", part); },
         "window part of another build"},
    };
    const fs::path program = InstalledCopy();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(LibDir() / GetParam().part);
        c.lay(LibDir() / GetParam().part);
        auto server = Start(program, kOffscreen);
        EXPECT_TRUE(GetParam().serves(*connection_));
        EXPECT_EQ(Raise(), vlk::kNoWindowError);
        Stop(*server);
        const std::string err = testsupport::ReadFile(err_);
        EXPECT_NE(err.find(std::string(GetParam().program) + ": runs without a window: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, WindowPartTest, ::testing::ValuesIn(kServers),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
