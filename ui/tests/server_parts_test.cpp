// The pieces the servers' windows share: saved placements and their
// clamping onto screens, whether windows can show, the module
// list of the About boxes, the message seam, the hiding rule, and the Raise
// interface between two copies of a program.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "testsupport/testsupport.h"
#include "ui/loaded_modules_view.h"
#include "ui/message_seam.h"
#include "ui/raise_object.h"
#include "ui/server_tray.h"
#include "ui/window_part.h"
#include "ui/window_placement.h"
#include "uitest/ui_testing.h"

namespace {

// Initialised at namespace scope, so the call runs before main and thus before any test creates a
// widget.
const bool kQt = uitest::UseQApplication();

// The first four fields are left, top, right and bottom, not a size: 410 - 10 gives the width 400
// and 320 - 20 the height 300. Refused are a wrong number of fields, a field that is not a number,
// and a right edge at or left of the left one, as in 100 to 100 or 100 to 50.
TEST(WindowPlacementTest, TextRoundTripsAndMalformedTextIsRefused)
{
    const auto placement = vlk::ParsePlacement("10,20,410,320,3,0");
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->normal, QRect(10, 20, 400, 300));
    EXPECT_EQ(placement->show_state, vlk::CWindowPlacement::kShowMaximized);
    EXPECT_EQ(vlk::FormatPlacement(*placement), "10,20,410,320,3,0");

    // Coordinates beyond the largest window (a damaged value) would overflow the size.
    for (const char* text : {"", "1,2,3,4,5", "1,2,3,4,5,6,7", "a,2,300,400,1,0", "100,100,100,300,1,0",
                             "100,100,50,300,1,0", "-2147483648,-2147483648,2147483647,2147483647,1,0",
                             "0,0,16777216,100,1,0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(vlk::ParsePlacement(text).has_value());
    }
}

// The rectangle goes to the screen it overlaps most, is cut to that screen's size if larger, and
// is then shifted inside. At 1800,900 with size 400x300 it covers 120x180 pixels of the left
// screen and 280x124 of the right one, so the right one wins: x becomes 1920 and y becomes 1024 -
// 300 = 724. With no screens it stays as it is.
TEST(WindowPlacementTest, APlacementOffEveryScreenIsMovedOntoOne)
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const struct {
        const char* what;
        QRect rect;
        QList<QRect> screens;
        QRect expected;
    } cases[] = {
        {"on a screen: unchanged", {100, 100, 400, 300}, {left}, {100, 100, 400, 300}},
        {"beyond the right edge", {3000, 100, 400, 300}, {left}, {1520, 100, 400, 300}},
        {"above and left of it", {-900, -700, 400, 300}, {left}, {0, 0, 400, 300}},
        {"on a monitor that is gone", {2200, 200, 400, 300}, {left}, {1520, 200, 400, 300}},
        {"on the second monitor", {2200, 200, 400, 300}, {left, right}, {2200, 200, 400, 300}},
        {"mostly on the second monitor", {1800, 900, 400, 300}, {left, right}, {1920, 724, 400, 300}},
        {"larger than the screen", {-50, -50, 2500, 1500}, {left}, {0, 0, 1920, 1080}},
        {"no screens at all", {5000, 5000, 10, 10}, {}, {5000, 5000, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vlk::ClampOntoScreens(c.rect, c.screens), c.expected);
    }
}

TEST(WindowPartTest, WindowsOnlyWithADisplayOrAChosenPlatform)
{
    const struct {
        const char* display;
        const char* wayland;
        const char* platform;
        bool windows;
    } cases[] = {
        {"", "", "", false},
        {":0", "", "", true},
        {"", "wayland-0", "", true},
        {"", "", "offscreen", true},
    };
    // Each case sets all three variables, so a display or platform set in the environment of the
    // run cannot change the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.display) + "|" + c.wayland + "|" + c.platform);
        testsupport::ScopedEnv display("DISPLAY", c.display);
        testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        testsupport::ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(vlk::WindowsCanShow(), c.windows);
    }
}

TEST(LoadedModulesViewTest, ListsTheProgramWithItsVersionAndModulesWithout)
{
    vlk::LoadedModule with{"/x/libA.so", "libA.so", VlkModuleVersion{VLK_MODULE_VERSION_ABI, {2, 1, 0, 7}, "A", "", 0}};
    vlk::LoadedModule without{"/x/libB.so.6", "libB.so.6", std::nullopt};
    const QString missing = "version not available.";
    // The line holds the file name without its path, then the four version numbers joined by dots.
    // A module with no version gets the caller's text after a single space instead.
    EXPECT_EQ(vlk::CLoadedModulesView::ModuleLine(with, missing), "libA.so  V 2.1.0.7");
    EXPECT_EQ(vlk::CLoadedModulesView::ModuleLine(without, missing), "libB.so.6 version not available.");

    vlk::CLoadedModulesView view("Used Modules:");
    const QStringList lines = view.toPlainText().split('\n');
    // The lines are indexed next, so a shorter list must end the test here: heading, program and
    // at least one module.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Used Modules:");
    EXPECT_EQ(lines[1], "ui_server_parts_test  V 1.0.0.0");
    // The list reflects the libraries really loaded into the test process; libc must turn up once,
    // not once per mapping.
    EXPECT_TRUE(lines.filter("libc.so.6 version not available.").size() == 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(view.isReadOnly());
}

TEST(MessageSeamTest, WithoutAScreenTheDefaultButtonAnswersAtOnce)
{
    vlk::CMessageRequest question{106, "Question", "Leave anyway?", QMessageBox::Critical,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    // NoButton is not among the offered answers, so a callback that never ran would show up in the
    // check. No event loop runs in between, so the answer must arrive before ShowMessage returns.
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    vlk::ShowMessage(nullptr, question, [&](QMessageBox::StandardButton b) { answer = b; });
    EXPECT_EQ(answer, QMessageBox::No);

    question.default_button = QMessageBox::NoButton;
    EXPECT_EQ(vlk::DefaultAnswer(question), QMessageBox::Yes) << "the first button when none is the default";
}

TEST(ServerTrayTest, HidesOnlyIntoATrayAndADoubleClickRunsTheFirstItem)
{
    // A window that was never shown must stay that way. Minimising it with no tray available would
    // make it visible.
    QWidget never_shown;
    vlk::CServerTray::OverrideAvailable(false);
    vlk::HideOrMinimise(&never_shown);
    EXPECT_FALSE(never_shown.isVisible());

    QWidget window;
    window.show();
    vlk::HideOrMinimise(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());

    // With a tray the same call hides the window altogether. It is first brought back from its
    // minimised state, so that the hiding is tested from a normal window.
    vlk::CServerTray::OverrideAvailable(true);
    vlk::ShowInFront(&window);
    EXPECT_FALSE(window.isMinimized());
    vlk::HideOrMinimise(&window);
    EXPECT_FALSE(window.isVisible());

    vlk::CServerTray tray(QIcon(), "tip");
    QAction* show = tray.AddAction("Show");
    tray.AddSeparator();
    QAction* exit = tray.AddAction("Exit");
    int shown = 0;
    QObject::connect(show, &QAction::triggered, [&] { ++shown; });
    QObject::connect(exit, &QAction::triggered, [&] { ADD_FAILURE() << "Exit ran"; });
    EXPECT_EQ(tray.menu()->defaultAction(), show);
    EXPECT_EQ(tray.icon()->toolTip(), "tip");
    // The signals are emitted by hand, so no real tray is needed. A single click must do nothing;
    // a double click runs the default action, which is the first one added.
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(shown, 0);
    emit tray.icon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(shown, 1);
    // The override is static and outlives this test, so it is cleared for the tests that follow.
    // The checks above are EXPECTs, which do not return early and skip this line.
    vlk::CServerTray::OverrideAvailable(std::nullopt);
}

class RaiseTest : public ::testing::Test {
protected:
    // Declared before the bus, whose initialiser reads the service directory from it; destruction
    // runs in the reverse order.
    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_{env_.service_dir()};
};

TEST_F(RaiseTest, ARunningCopyIsRaisedAndNoneIsStartedWhereNoneRuns)
{
    const char* name = "VLK_Test.Window";
    // A program that the bus would start for the name, leaving a mark.
    const auto mark = env_.root() / "started";
    std::filesystem::create_directories(env_.service_dir());
    // The temporary stream closes at the end of the statement, so the whole service file is on
    // disk before the bus is asked for the name.
    std::ofstream(env_.service_dir() / "VLK_Test.Window.service")
        << "[D-BUS Service]\nName=" << name << "\nExec=/usr/bin/touch " << mark.string() << "\n";
    EXPECT_FALSE(vlk::RaiseRunningCopy(name, "/Application"));
    EXPECT_FALSE(std::filesystem::exists(mark)) << "asking to raise started a program";

    auto connection = sdbus::createSessionBusConnection();
    // Atomic because the handler runs on the connection's event loop thread while the test reads
    // the count on its own.
    std::atomic<int> raised{0};
    vlk::CRaiseObject object(*connection, "/Application", [&] { ++raised; });
    connection->requestName(name);
    connection->enterEventLoopAsync();
    EXPECT_TRUE(vlk::RaiseRunningCopy(name, "/Application"));
    // Read without waiting, so RaiseRunningCopy must not return true before the handler has run.
    EXPECT_EQ(raised, 1);
    connection->leaveEventLoop();

    // The control: starting the name by activation does leave the mark.
    // Whatever the call answers, or when, the mark tells.
    connection->releaseName(name);
    auto daemon = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    // The started program only touches the mark and never claims the name, so the activation
    // cannot succeed and the call ends in an error or in the 100 ms timeout. The name had to be
    // released first, since the bus starts nothing for a name that has an owner.
    EXPECT_THROW(daemon->callMethod("StartServiceByName")
                     .onInterface("org.freedesktop.DBus")
                     .withTimeout(std::chrono::milliseconds(100))
                     .withArguments(std::string(name), std::uint32_t{0}),
                 sdbus::Error);
    // The program runs in a process of its own and may finish after the call has given up, hence
    // the wait.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(mark); }));
}

}  // namespace
