// The serial line server's window offscreen, on the program's own start-up
// with a private bus and a pseudo-terminal listed in "ExtraPorts": the port
// list, the buttons following the line also when it changes over D-Bus or
// hangs up, a network port added and connected while the window and the
// bus stay served, the stored port, the exit question, the hiding rule,
// Raise and the About box. Every message box must be expected by the test.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>

#include "dbus/clients.h"
#include "platform/registry.h"
#include "serial_dialog.h"
#include "serial_program.h"
#include "serial_window_part.h"
#include "testsupport/qt_test.h"
#include "testsupport/testsupport.h"
#include "uartgate/serial_port.h"
#include "uartgate/serial_settings.h"
#include "ui/about_box.h"
#include "ui/control_id.h"
#include "ui/raise_object.h"
#include "ui/server_tray.h"

// Test failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace uartgate::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test starts the server itself with StartServer, so settings it writes before that call are
// there at start-up. The pseudo-terminal is listed under a symlink, which a test can remove like a
// pulled adapter. Control numbers used below: 1001 port list, 1002 hide, 1003 Connect, 1004
// Disconnect, 1007 add, 1008 port name, 2 exit.
class SerialWindowTest : public ::testing::Test {
protected:
    SerialWindowTest()
    {
        testsupport::QtApp();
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
        // The program goes first, while the override still holds for its window. The override is
        // static and outlives the fixture, so it must be lifted here or the next test would
        // inherit it.
        program_.reset();
        vlk::CServerTray::OverrideAvailable(std::nullopt);
    }

    // A failed ASSERT leaves this helper only, not the calling test. Ended is connected after
    // Start has succeeded, so ended_ counts only what ends the server later. Posted events are
    // delivered last, so that the tests see the window as start-up leaves it.
    void StartServer(bool started_by_activation = false)
    {
        program_ = std::make_unique<CSerialProgram>(started_by_activation, windows_.get());
        ASSERT_FALSE(program_->Start().has_value());
        QObject::connect(program_.get(), &CSerialProgram::Ended, [this] { ++ended_; });
        testsupport::DeliverPostedEvents();
    }

    // Valid only after StartServer, since program_ is null before it. The cast is unchecked and
    // rests on windows_ supplying this dialog as the view.
    CVLK_ZEK_SerialDlg& Window() const { return static_cast<CVLK_ZEK_SerialDlg&>(*program_->view()); }
    QComboBox& Ports() const { return *vlk::FindControl<QComboBox>(Window(), 1001); }
    QPushButton& Button(std::uint32_t id) const { return *vlk::FindControl<QPushButton>(Window(), id); }

    // Connect and the port list enabled, Disconnect not: the line is closed.
    bool ShowsClosed() const
    {
        return Button(1003).isEnabled() && Ports().isEnabled() && !Button(1004).isEnabled();
    }
    // Not the opposite of ShowsClosed: a mixed state satisfies neither. It also holds while an
    // open is still under way, so a test that needs the line itself open asks the core's
    // IsPortOpen as well.
    bool ShowsOpen() const { return !Button(1003).isEnabled() && !Ports().isEnabled() && Button(1004).isEnabled(); }

    // A call to the server's automation object; the server's event loop,
    // which serves its connection, runs meanwhile.
    template <typename Call>
    auto OverBus(Call&& call)
    {
        return testsupport::RunWhileServing([&] {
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

    // The order of declaration matters: bus_ needs env_'s service directory, line_ its root, and
    // program_ is given a plain pointer from windows_, which must therefore be built before it and
    // destroyed after it.
    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_{env_.service_dir()};
    testsupport::PtyPair pty_;
    const fs::path line_ = env_.root() / "line";
    // With two serial devices on the machine this is 2 and the port list has three entries.
    int pty_index_ = 0;
    testsupport::ExpectedMessages messages_;
    std::unique_ptr<sdbus::IConnection> connection_;
    const std::unique_ptr<vlk::CWindowPart> windows_ = vlk::CWindowPart::Linked(uartgate::SerialWindowPart());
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

    // Expected before the click, because the box comes up during the click, and one that is not
    // expected fails the test.
    messages_.Expect(106);
    Button(1003).click();
    EXPECT_EQ(messages_.shown().back().text, "Select a valid port first!");
    EXPECT_TRUE(ShowsClosed());

    Ports().setCurrentIndex(pty_index_);
    Button(1003).click();
    // The open runs away from the GUI thread; the window waits for it with
    // the buttons of an open line.
    EXPECT_TRUE(ShowsOpen());
    // The buttons have shown an open line since the click, so only the core tells when the open is
    // done. The check after it makes sure that its completion leaves them so.
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return program_->core().IsPortOpen(); }));
    testsupport::DeliverPostedEvents();
    EXPECT_TRUE(ShowsOpen());

    OverBus([](vlkbus::SerialClient& serial) { serial.ZEKDisconnect(); return true; });
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return ShowsClosed(); }));
    // Cleared so that the selection found after ZEKConnect can only have come from that connect,
    // not from the choice made earlier.
    Ports().setCurrentIndex(-1);
    EXPECT_TRUE(OverBus([&](vlkbus::SerialClient& serial) {
        return serial.ZEKConnect(19200, static_cast<std::int16_t>(pty_index_));
    }));
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return ShowsOpen(); }));
    EXPECT_EQ(Ports().currentIndex(), pty_index_) << "the window shows the port connected over the bus";

    // The adapter is pulled out.
    pty_.CloseSlave();
    // The server still has its own descriptor on the terminal; closing the master is what hangs
    // that up. With the symlink gone too, the name no longer leads to a device.
    pty_.CloseMaster();
    fs::remove(line_);
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return ShowsClosed(); }));
    EXPECT_FALSE(program_->core().IsPortOpen());
}

// A far end that takes the connection and never says a word: the kernel
// completes the connection on the listening socket, which never accepts.
class SilentFarEnd {
public:
    SilentFarEnd()
    {
        // The port is left at 0, which lets the kernel choose a free one; getsockname reads the
        // choice back for Url. length has to hold the buffer's size before that call.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd_, 4), 0);
        EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
    }
    ~SilentFarEnd() { close(fd_); }
    // An rfc2217 name, because opening such a port waits for the far end's word on the COM port
    // option, which never comes here.
    std::string Url() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::uint16_t port_ = 0;
};

TEST_F(SerialWindowTest, ANetworkPortIsAddedAndASlowOneHoldsNeitherTheWindowNorTheBus)
{
    StartServer();
    QLineEdit& name = *vlk::FindControl<QLineEdit>(Window(), 1008);
    EXPECT_EQ(name.placeholderText(), "rfc2217://HOST:PORT or tcp://HOST:PORT");
    EXPECT_TRUE(name.toolTip().contains("rfc2217s:// or tcps:// over TLS"));

    name.setText("tcp://127.0.0.1:99999");
    messages_.Expect(0);
    Button(1007).click();
    EXPECT_EQ(messages_.shown().back().text, "tcp://127.0.0.1:99999: the port number is 1 to 65535");
    EXPECT_EQ(Ports().count(), pty_index_ + 1);

    const SilentFarEnd far_end;
    // The leading space must be gone from the list entry and from the stored setting, both
    // compared with the plain name below.
    name.setText(QString::fromStdString(" " + far_end.Url()));
    Button(1007).click();
    ASSERT_EQ(Ports().count(), pty_index_ + 2);
    EXPECT_EQ(Ports().itemText(pty_index_ + 1),
              QString("%1: %2").arg(pty_index_ + 1).arg(QString::fromStdString(far_end.Url())));
    // The new port is selected at once, and the Connect click further down relies on that.
    EXPECT_EQ(Ports().currentIndex(), pty_index_ + 1);
    EXPECT_TRUE(name.text().isEmpty());
    EXPECT_EQ(ReadExtraPortsSetting(), (std::vector<std::string>{line_.string(), far_end.Url()}));
    name.setText(QString::fromStdString(far_end.Url()));
    Button(1007).click();
    EXPECT_EQ(Ports().count(), pty_index_ + 2) << "a port listed already is not listed twice";

    // The far end never answers the COM port option: while the server waits
    // for it, the window and the bus are served.
    Button(1003).click();
    EXPECT_TRUE(ShowsOpen()) << "an open under way can be ended";
    // An answer here shows that the open does not block the bus; the port being still closed
    // afterwards shows that the open was indeed under way.
    EXPECT_TRUE(OverBus([](vlkbus::SerialClient& serial) { return serial.ZEKNewClient(7, "served meanwhile"); }));
    EXPECT_FALSE(program_->core().IsPortOpen());
    messages_.Expect(0);
    Button(1004).click();
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return ShowsClosed(); }));
    EXPECT_EQ(messages_.shown().back().text, "The port was closed or opened anew while it was being opened.");
    EXPECT_FALSE(program_->core().IsPortOpen());
}

TEST_F(SerialWindowTest, TheStoredPortIsSelectedOnlyWhenItIsInTheList)
{
    // With pty_index_ 2 the list holds 0 to 2: a stored 2 is selected, a stored 3 selects nothing
    // instead of a neighbour.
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
        // Needed from the second round on: StartServer builds the new program before its
        // assignment would destroy the old one, so two servers would exist at once.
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
    messages_.Expect(105, vlk::MessageAnswer::No);
    Button(2).click();
    // One more question for the two keys together: a box for each of them would be one too many.
    messages_.Expect(105, vlk::MessageAnswer::No);
    Press(Qt::Key_Escape);
    Press(Qt::Key_Return);
    testsupport::DeliverPostedEvents();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(messages_.shown().back().default_button, QMessageBox::No);

    // The port is opened so that the end can be seen to close it. The client is still registered,
    // and as no box is expected, a question from ZEKCloseApp would fail the test.
    Ports().setCurrentIndex(pty_index_);
    Button(1003).click();
    ASSERT_TRUE(testsupport::WaitForEvents([&] { return program_->core().IsPortOpen(); }));
    OverBus([](vlkbus::SerialClient& serial) { serial.ZEKCloseApp(); return true; });
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return ended_ == 1; }));
    EXPECT_FALSE(program_->core().IsPortOpen());
}

TEST_F(SerialWindowTest, HidingGoesIntoATrayOnlyAndTheTrayOrRaiseBringsTheWindowBack)
{
    StartServer();
    Button(1002).click();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_TRUE(Window().isMinimized()) << "without a tray the window is minimised";

    vlk::CServerTray::OverrideAvailable(true);
    // Brings the minimised window back first, so that its absence after ZEKHideApp is the work of
    // that call.
    Window().ShowInFront();
    OverBus([](vlkbus::SerialClient& serial) { serial.ZEKHideApp(); return true; });
    EXPECT_FALSE(Window().isVisible());
    ASSERT_EQ(Window().tray()->menu()->actions().size(), 1);
    EXPECT_EQ(Window().tray()->menu()->defaultAction()->text(), "Show");
    emit Window().tray()->icon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(Window().isVisible());

    Button(2).click();
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return ended_ == 1; })) << "no clients: no question";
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
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return Window().isMinimized(); })) << "no tray: minimised";
    // Qt counts a minimised window as visible, so isVisible alone cannot tell it from one on the
    // screen; here only going into the tray makes it false.
    EXPECT_TRUE(Window().isVisible());

    disconnect();
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return Window().isVisible() && !Window().isMinimized(); }));
    vlk::CServerTray::OverrideAvailable(true);
    ASSERT_TRUE(connect());
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return !Window().isVisible(); })) << "into the tray";
    // Raise is a bus call to this same process, so it goes through OverBus to have the event loop
    // answer it. The window comes back although the port is still connected.
    ASSERT_TRUE(
        OverBus([](vlkbus::SerialClient&) { return vlk::RaiseRunningCopy(vlkbus::kSerialName, "/Application"); }));
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(SerialWindowTest, AboutListsTheProgramAndTheLoadedModules)
{
    StartServer();
    const QList<QAction*> commands = Window().actions();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0]->text(), "&About VLK ZEK Serial Server...");
    commands[0]->trigger();
    // trigger has returned with the box still open, so the box does not hold up its caller; it is
    // found as a child of the window.
    auto* about = Window().findChild<vlk::CAboutBox*>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About VLK ZEK Serial Server");
    EXPECT_TRUE(
        vlk::FindControl<QLabel>(*about, 1005)->text().startsWith("VLK ZEK Serial Server Version 1\nCopyright"));
    const QStringList modules = vlk::FindControl<QPlainTextEdit>(*about, 1006)->toPlainText().split('\n');
    ASSERT_GE(modules.size(), 3);
    EXPECT_EQ(modules[0], "Used modules:");
    EXPECT_EQ(modules[1], "uartgate_window_tests  V 1.0.0.0");
}

}  // namespace
}  // namespace uartgate::test
