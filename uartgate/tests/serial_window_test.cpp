// The serial line server's window offscreen, on the program's own start-up
// with a private bus and a pseudo-terminal listed in "ExtraPorts": the port
// list, the buttons following the line also when it changes over D-Bus or
// hangs up, the stored port, the exit question, the hiding rule, Raise and
// the About box. Every message box must be expected by the test.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>

#include "dbus/clients.h"
#include "platform/registry.h"
#include "serial_dialog.h"
#include "serial_program.h"
#include "testsupport/testsupport.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"
#include "ui/about_box.h"
#include "ui/control_id.h"
#include "ui/raise_object.h"
#include "ui/server_tray.h"
#include "uitest/ui_testing.h"

// Test failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace uartgate::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const bool kQt = uitest::UseQApplication();

class SerialWindowTest : public ::testing::Test {
protected:
    SerialWindowTest()
    {
        fs::create_symlink(pty_.slave_path(), line_);
        vlk::RegistryKey key;
        EXPECT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kSettingsKey, true, key), vlk::RegStatus::Ok);
        EXPECT_EQ(key.WriteString(kExtraPortsValue, line_.string()), vlk::RegStatus::Ok);
        // The machine's serial devices come first, then the extra ports.
        pty_index_ = static_cast<int>(FindSerialPorts().size());
        connection_ = sdbus::createSessionBusConnection();
        vlk::CServerTray::OverrideAvailable(false);
    }

    ~SerialWindowTest() override
    {
        program_.reset();
        vlk::CServerTray::OverrideAvailable(std::nullopt);
    }

    void StartServer(bool started_by_activation = false)
    {
        program_ = std::make_unique<CSerialProgram>(started_by_activation);
        ASSERT_FALSE(program_->Start().has_value());
        QObject::connect(program_.get(), &CSerialProgram::Ended, [this] { ++ended_; });
        uitest::DeliverPostedEvents();
    }

    CVLK_ZEK_SerialDlg& Window() const { return *program_->window(); }
    QComboBox& Ports() const { return *vlk::FindControl<QComboBox>(Window(), 1001); }
    QPushButton& Button(std::uint32_t id) const { return *vlk::FindControl<QPushButton>(Window(), id); }

    // Connect and the port list enabled, Disconnect not: the line is closed.
    bool ShowsClosed() const
    {
        return Button(1003).isEnabled() && Ports().isEnabled() && !Button(1004).isEnabled();
    }
    bool ShowsOpen() const { return !Button(1003).isEnabled() && !Ports().isEnabled() && Button(1004).isEnabled(); }

    // A call to the server's automation object; the server's event loop,
    // which serves its connection, runs meanwhile.
    template <typename Call>
    auto OverBus(Call&& call)
    {
        return uitest::RunWhileServing([&] {
            vlkbus::SerialClient serial(*connection_);
            return call(serial);
        });
    }

    void StorePortIndex(std::uint32_t index)
    {
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kSettingsKey, true, key), vlk::RegStatus::Ok);
        ASSERT_EQ(key.WriteDword(kPortValue, index), vlk::RegStatus::Ok);
    }

    void Press(Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&Window(), &event);
    }

    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_{env_.service_dir()};
    testsupport::PtyPair pty_;
    const fs::path line_ = env_.root() / "line";
    int pty_index_ = 0;
    uitest::ScriptedMessages messages_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<CSerialProgram> program_;
    int ended_ = 0;
};

TEST_F(SerialWindowTest, TheButtonsFollowTheLineAlsoOverDBusAndWhenItHangsUp)
{
    StartServer();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().windowTitle(), "VLK ZEK Serial Server");
    ASSERT_EQ(Ports().count(), pty_index_ + 1);
    EXPECT_EQ(Ports().itemText(pty_index_), QString("%1: %2").arg(pty_index_).arg(QString::fromStdString(line_)));
    EXPECT_EQ(Ports().currentIndex(), -1) << "no port stored";
    EXPECT_TRUE(ShowsClosed());

    messages_.Expect(106);
    Button(1003).click();
    EXPECT_EQ(messages_.Shown().back().text, "Select a valid port first!");
    EXPECT_TRUE(ShowsClosed());

    Ports().setCurrentIndex(pty_index_);
    Button(1003).click();
    EXPECT_TRUE(program_->core().IsPortOpen());
    EXPECT_TRUE(ShowsOpen());

    OverBus([](vlkbus::SerialClient& serial) { serial.ZEKDisconnect(); return true; });
    EXPECT_TRUE(uitest::WaitForEvents([&] { return ShowsClosed(); }));
    Ports().setCurrentIndex(-1);
    EXPECT_TRUE(OverBus([&](vlkbus::SerialClient& serial) {
        return serial.ZEKConnect(19200, static_cast<std::int16_t>(pty_index_));
    }));
    EXPECT_TRUE(uitest::WaitForEvents([&] { return ShowsOpen(); }));
    EXPECT_EQ(Ports().currentIndex(), pty_index_) << "the window shows the port connected over the bus";

    // The adapter is pulled out.
    pty_.CloseSlave();
    pty_.CloseMaster();
    fs::remove(line_);
    EXPECT_TRUE(uitest::WaitForEvents([&] { return ShowsClosed(); }));
    EXPECT_FALSE(program_->core().IsPortOpen());
}

TEST_F(SerialWindowTest, TheStoredPortIsSelectedOnlyWhenItIsInTheList)
{
    const struct {
        const char* what;
        int stored;
        int selected;
    } cases[] = {
        {"the pty", pty_index_, pty_index_},
        {"one past the list", pty_index_ + 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        program_.reset();
        StorePortIndex(static_cast<std::uint32_t>(c.stored));
        StartServer();
        EXPECT_EQ(Ports().currentIndex(), c.selected);
    }
}

TEST_F(SerialWindowTest, ExitAsks105WhileClientsAreRegisteredButZEKCloseAppNever)
{
    StartServer();
    ASSERT_TRUE(OverBus([](vlkbus::SerialClient& serial) { return serial.ZEKNewClient(1, "hub"); }));
    messages_.Expect(105, QMessageBox::No);
    Button(2).click();
    messages_.Expect(105, QMessageBox::No);
    Press(Qt::Key_Escape);
    Press(Qt::Key_Return);
    uitest::DeliverPostedEvents();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(messages_.Shown().back().default_button, QMessageBox::No);

    Ports().setCurrentIndex(pty_index_);
    Button(1003).click();
    ASSERT_TRUE(program_->core().IsPortOpen());
    OverBus([](vlkbus::SerialClient& serial) { serial.ZEKCloseApp(); return true; });
    EXPECT_TRUE(uitest::WaitForEvents([&] { return ended_ == 1; }));
    EXPECT_FALSE(program_->core().IsPortOpen());
}

TEST_F(SerialWindowTest, HidingGoesIntoATrayOnlyAndTheTrayOrRaiseBringsTheWindowBack)
{
    StartServer();
    Button(1002).click();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_TRUE(Window().isMinimized()) << "without a tray the window is minimised";

    vlk::CServerTray::OverrideAvailable(true);
    Window().ShowInFront();
    OverBus([](vlkbus::SerialClient& serial) { serial.ZEKHideApp(); return true; });
    EXPECT_FALSE(Window().isVisible());
    ASSERT_EQ(Window().tray()->menu()->actions().size(), 1);
    EXPECT_EQ(Window().tray()->menu()->defaultAction()->text(), "Show");
    emit Window().tray()->icon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(Window().isVisible());

    Button(2).click();
    EXPECT_TRUE(uitest::WaitForEvents([&] { return ended_ == 1; })) << "no clients: no question";
}

// Started by activation, the window is where the user connects a port: it
// shows while none is connected and goes once one is (minimised without a
// tray, into the tray where there is one).
TEST_F(SerialWindowTest, AnActivatedServerShowsItsWindowWhileNoPortIsConnected)
{
    StartServer(true);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Window().isMinimized());
    const auto connect = [this] {
        return OverBus([this](vlkbus::SerialClient& serial) {
            return serial.ZEKConnect(19200, static_cast<std::int16_t>(pty_index_));
        });
    };
    const auto disconnect = [this] {
        OverBus([](vlkbus::SerialClient& serial) { serial.ZEKDisconnect(); return true; });
    };
    ASSERT_TRUE(connect());
    EXPECT_TRUE(uitest::WaitForEvents([&] { return Window().isMinimized(); })) << "no tray: minimised";
    EXPECT_TRUE(Window().isVisible());

    disconnect();
    EXPECT_TRUE(uitest::WaitForEvents([&] { return Window().isVisible() && !Window().isMinimized(); }));
    vlk::CServerTray::OverrideAvailable(true);
    ASSERT_TRUE(connect());
    EXPECT_TRUE(uitest::WaitForEvents([&] { return !Window().isVisible(); })) << "into the tray";
    ASSERT_TRUE(OverBus([](vlkbus::SerialClient&) { return vlk::RaiseRunningCopy(vlkbus::kSerialName, "/Application"); }));
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(SerialWindowTest, AboutListsTheProgramAndTheLoadedModules)
{
    StartServer();
    const QList<QAction*> commands = Window().actions();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0]->text(), "&About VLK ZEK Serial Server...");
    commands[0]->trigger();
    auto* about = Window().findChild<vlk::CAboutBox*>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About VLK ZEK Serial Server");
    EXPECT_TRUE(vlk::FindControl<QLabel>(*about, 1005)->text().startsWith("VLK ZEK Serial Server Version 1\nCopyright"));
    const QStringList modules = vlk::FindControl<QPlainTextEdit>(*about, 1006)->toPlainText().split('\n');
    ASSERT_GE(modules.size(), 3);
    EXPECT_EQ(modules[0], "Used modules:");
    EXPECT_EQ(modules[1], "uartgate_window_tests  V 1.0.0.0");
}

}  // namespace
}  // namespace uartgate::test
