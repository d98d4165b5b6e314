// The frame hub's windows offscreen, on the program's own start-up with a
// private bus and the scripted line server as "VLK_ZEK_Serial.Application":
// the counts, the exit question, "Info & mapping" with its tree and its
// drops, the changeable-mapping switch, the end of an activated hub, the
// hiding rule, the saved placement, the About box and the Raise interface.
// Every message box must be expected by the test.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>

#include "dbus/clients.h"
#include "framehub/hub_core.h"
#include "hub_program.h"
#include "hub_window.h"
#include "hub_window_part.h"
#include "info_mapping_dialog.h"
#include "platform/dbus_activation.h"
#include "platform/registry.h"
#include "scripted_line_server.h"
#include "testsupport/qt_test.h"
#include "testsupport/testsupport.h"
#include "ui/about_box.h"
#include "ui/control_id.h"
#include "ui/raise_object.h"
#include "ui/server_tray.h"
#include "ui/window_placement.h"

// Test failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace framehub_test {
namespace {

using framehub::CHubProgram;
using framehub::CHubWindow;
using framehub::CInfoMappingDialog;
using namespace std::chrono_literals;

// An index in the server table is also the row in the server list, so these constants serve both
// SetDefaultMapping and DropOnRow.
constexpr std::int16_t kLineServer = 6;
constexpr std::int16_t kLoopBack = 7;
constexpr int kSerialRow = 3;  // "Serial": its name is not registered here

class HubWindowTest : public ::testing::Test {
protected:
    HubWindowTest() : bus_(env_.service_dir())
    {
        testsupport::QtApp();
        // The line server's name counts as registered once it has an activation file.
        vlk::WriteActivationFile("VLK_ZEK_Serial.Application", "/bin/false");
        server_ = std::make_unique<ScriptedLineServer>();
        connection_ = sdbus::createSessionBusConnection();
        vlk::CServerTray::OverrideAvailable(false);
    }

    ~HubWindowTest() override
    {
        // The program goes first, while the tray setting, the bus and the line server it works
        // with are still there.
        program_.reset();
        vlk::CServerTray::OverrideAvailable(std::nullopt);
    }

    void StartHub(bool started_by_activation = false)
    {
        program_ = std::make_unique<CHubProgram>(started_by_activation, windows_.get());
        ASSERT_FALSE(program_->Start().has_value());
        QObject::connect(program_.get(), &CHubProgram::Ended, [this] { ++ended_; });
        testsupport::DeliverPostedEvents();
    }

    CHubWindow& Window() const { return static_cast<CHubWindow&>(*program_->view()); }
    CInfoMappingDialog& Info() const { return *Window().info(); }
    QString Count(std::uint32_t id) const { return vlk::FindControl<QLabel>(Window(), id)->text(); }
    void Click(const QWidget& window, std::uint32_t id) const { vlk::FindControl<QPushButton>(window, id)->click(); }

    // The hub's event loop, which serves its connection, runs meanwhile.
    template <typename Call>
    auto OverBus(Call&& call)
    {
        return testsupport::RunWhileServing(std::forward<Call>(call));
    }

    // Registers a client and gives it one entry, request 100 and answer 101; if the registration
    // is refused, the mapping is not tried. The client gets the server that is the default at that
    // moment, so a test that needs a certain server calls SetDefaultMapping before this.
    bool AddClient(std::int32_t id, const std::string& name)
    {
        return OverBus([&] {
            vlkbus::HubClient hub(*connection_);
            return hub.CDNewClient(id, name) && hub.CDAddMapping(id, 100, 101, "RPC_DSP", "ZEK");
        });
    }
    // The new proxy can remove what another one registered, since both use connection_ and are
    // therefore the same caller to the hub.
    bool RemoveClient(std::int32_t id)
    {
        return OverBus([&] { return vlkbus::HubClient(*connection_).CDRemClient(id); });
    }
    bool SetDefaultMapping(std::int16_t index)
    {
        return OverBus([&] { return vlkbus::HubConfigClient(*connection_).SetDefaultMapping(index); });
    }
    std::int16_t DefaultMapping()
    {
        return OverBus([&] { return vlkbus::HubConfigClient(*connection_).GetDefaultMapping(); });
    }
    bool SetChangeableMapping(std::int16_t flag)
    {
        return OverBus([&] { return vlkbus::HubConfigClient(*connection_).SetChangeableMapping(flag); });
    }
    // Reads the core directly, without the bus. The result -2 means that there is no such client,
    // which keeps it apart from 0, the index of "No server".
    int ServerOf(std::int32_t id) const
    {
        for (const auto& client : program_->core()->Clients()) {
            if (client.id == id)
                return client.server_index;
        }
        return -2;
    }

    // Opens "Info & mapping" by its button and lets it lay out.
    void OpenInfo()
    {
        Click(Window(), 1002);
        ASSERT_TRUE(testsupport::WaitForEvents([&] { return Info().isVisible(); }));
        testsupport::DeliverPostedEvents();
    }
    QTreeWidgetItem* ClientsItem() const { return Info().tree()->topLevelItem(1); }
    QTreeWidgetItem* ClientItem(int row) const { return ClientsItem()->child(row); }

    // Drags data onto a row of the server list and drops it there.
    void DropOnRow(const QMimeData* data, int row)
    {
        framehub::CServerDropList* list = Info().servers();
        const QPointF at = list->visualItemRect(list->item(row)).center();
        // Makes sure that the point really hits the wanted row; a row scrolled out of view or not
        // laid out would otherwise send the drop elsewhere.
        ASSERT_EQ(list->itemAt(at.toPoint()), list->item(row)) << "row " << row << " at " << at.x() << "," << at.y();
        // Enter, move and drop follow in the order of a real drag. sendEvent delivers each before
        // it returns, so the effect of the drop can be checked straight after this helper. The
        // events do not take ownership of the data, so one drag can be dropped several times.
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
    }

    testsupport::TestEnvironment env_;
    testsupport::PrivateBus bus_;
    testsupport::ExpectedMessages messages_;
    std::unique_ptr<ScriptedLineServer> server_;
    std::unique_ptr<sdbus::IConnection> connection_;
    const std::unique_ptr<vlk::CWindowPart> windows_ = vlk::CWindowPart::Linked(framehub::HubWindowPart());
    std::unique_ptr<CHubProgram> program_;
    int ended_ = 0;
};

TEST_F(HubWindowTest, TheCountsFollowRegistrationsOverTheBus)
{
    StartHub();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().windowTitle(), "Frame Hub");
    EXPECT_EQ(Count(1001), "0");
    EXPECT_EQ(Count(1003), "0");

    ASSERT_TRUE(AddClient(1, "engineer"));
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return Count(1001) == "1"; }));
    ASSERT_TRUE(OverBus([&] { return vlkbus::HubClient(*connection_).MonitorNewClient(5, "watch"); }));
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return Count(1003) == "1"; }));
    ASSERT_TRUE(RemoveClient(1));
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return Count(1001) == "0"; }));
    EXPECT_EQ(Count(1003), "1");
}

TEST_F(HubWindowTest, LeavingWithRegistrationsAsks106AndNoKeepsTheHubRunning)
{
    StartHub();
    ASSERT_TRUE(AddClient(1, "engineer"));

    messages_.Expect(106, vlk::MessageAnswer::No);
    Click(Window(), 2);
    messages_.Expect(106, vlk::MessageAnswer::No);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &escape);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &enter);
    testsupport::DeliverPostedEvents();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(ended_, 0);
    const auto& question = messages_.shown().back();
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question.default_button, QMessageBox::No);

    messages_.Expect(106, vlk::MessageAnswer::Yes);
    Click(Window(), 2);
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return ended_ == 1; }));
}

TEST_F(HubWindowTest, TheTraysExitAsksOnlyForClients)
{
    StartHub();
    ASSERT_TRUE(OverBus([&] { return vlkbus::HubClient(*connection_).MonitorNewClient(5, "watch"); }));
    QList<QAction*> items = Window().tray()->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Show");
    EXPECT_EQ(Window().tray()->menu()->defaultAction(), items[0]);
    EXPECT_EQ(items[2]->text(), "Exit");
    items[2]->trigger();
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return ended_ == 1; }))
        << "a monitor alone does not hold the tray's Exit";
}

TEST_F(HubWindowTest, InfoAndMappingShowsTheDefaultMappingAndEveryClientsEntries)
{
    StartHub();
    ASSERT_TRUE(SetDefaultMapping(kLineServer));
    ASSERT_TRUE(AddClient(1, "engineer"));
    OpenInfo();
    EXPECT_EQ(Info().windowTitle(), "Info & mapping");

    const QTreeWidgetItem* default_item = Info().tree()->topLevelItem(0);
    EXPECT_EQ(default_item->text(0), "Default mapping (ZEK Serial)");
    EXPECT_EQ(default_item->data(0, framehub::kImageRole).toInt(), 11);
    EXPECT_EQ(ClientsItem()->text(0), "Clients");
    EXPECT_TRUE(ClientsItem()->isExpanded());
    ASSERT_EQ(ClientsItem()->childCount(), 1);
    const QTreeWidgetItem* client = ClientItem(0);
    EXPECT_EQ(client->text(0), "engineer (ZEK Serial)");
    ASSERT_EQ(client->childCount(), 1);
    const QTreeWidgetItem* mapping = client->child(0);
    EXPECT_EQ(mapping->text(0), "Mapping 1");
    QStringList details;
    for (int i = 0; i < mapping->childCount(); ++i)
        details << mapping->child(i)->text(0);
    EXPECT_EQ(details, QStringList({"Destination: RPC_DSP", "Commtype: ZEK", "100", "101"}));
    EXPECT_EQ(mapping->child(2)->data(0, framehub::kImageRole).toInt(), 3);
    EXPECT_EQ(mapping->child(3)->data(0, framehub::kImageRole).toInt(), 4);

    // The rows are the server table in index order.
    ASSERT_EQ(Info().servers()->count(), 11);
    EXPECT_EQ(Info().servers()->item(0)->text(), "No server");
    EXPECT_EQ(Info().servers()->item(kLineServer)->text(), "ZEK Serial");
    EXPECT_EQ(Info().servers()->item(kLineServer)->data(framehub::kImageRole).toInt(), 11);
    EXPECT_EQ(Info().servers()->item(kSerialRow)->data(framehub::kImageRole).toInt(), 6) << "not registered";

    // A client that registers while the window is open shows without any
    // action; one attached to the loop-back server shows its image 12.
    ASSERT_TRUE(SetDefaultMapping(kLoopBack));
    ASSERT_TRUE(AddClient(2, "loop"));
    ASSERT_TRUE(testsupport::WaitForEvents([&] { return ClientsItem()->childCount() == 2; }));
    EXPECT_EQ(ClientItem(1)->text(0), "loop (Loopback Server)");
    EXPECT_EQ(ClientItem(1)->data(0, framehub::kImageRole).toInt(), 12);
}

TEST_F(HubWindowTest, DroppingTheDefaultMappingOnAServerRowMovesIt)
{
    StartHub();
    OpenInfo();
    QTreeWidgetItem* default_item = Info().tree()->topLevelItem(0);
    EXPECT_EQ(default_item->text(0), "Default mapping (No server)");
    // DragData gives the data that a mouse drag would carry, without starting one. The caller owns
    // it, hence the unique_ptr.
    std::unique_ptr<QMimeData> drag(Info().tree()->DragData(default_item));
    ASSERT_TRUE(drag);

    DropOnRow(drag.get(), kSerialRow);
    EXPECT_EQ(DefaultMapping(), 0) << "a server whose name is not registered takes no drop";

    QMimeData foreign;
    // The data has the hub's own MIME type, so the type alone must not be enough for the list to
    // take it; the content has to be checked too.
    foreign.setData(framehub::kMappingMimeType, "12345 default");
    DropOnRow(&foreign, kLineServer);
    EXPECT_EQ(DefaultMapping(), 0) << "a drag from elsewhere is not taken";

    DropOnRow(drag.get(), kLineServer);
    EXPECT_EQ(DefaultMapping(), kLineServer);
    // The pointer was taken before the drop, so this also needs the drop to update the item in
    // place and not to rebuild it.
    EXPECT_EQ(default_item->text(0), "Default mapping (ZEK Serial)");
    EXPECT_EQ(default_item->data(0, framehub::kImageRole).toInt(), 11);
    vlk::RegistryKey key;
    // Starts at 0, so a read that reported Ok without filling in the value would not pass for 6.
    std::uint32_t stored = 0;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "SOFTWARE\\VLK\\VLK_FRAMEHUB", false, key),
              vlk::RegStatus::Ok);
    ASSERT_EQ(key.ReadDword("Default_Mapping", stored), vlk::RegStatus::Ok);
    EXPECT_EQ(stored, 6u);
}

TEST_F(HubWindowTest, AClientMovesByDropOnlyWhileTheMappingIsChangeable)
{
    StartHub();
    ASSERT_TRUE(SetDefaultMapping(kLineServer));
    ASSERT_TRUE(AddClient(1, "engineer"));
    OpenInfo();
    // The hub runs in this process, so the id it uses at the line server is the test's own pid.
    const std::string hub = std::to_string(getpid());
    ASSERT_TRUE(server_->WaitForCall("ZEKAddMapping " + hub + " RPC_DSP 100 101"));
    // Taken while clients may still be moved. The same data is dropped once with the switch off
    // and once with it on, which tests the check at the drop apart from the one at the start of a
    // drag.
    std::unique_ptr<QMimeData> drag(Info().tree()->DragData(ClientItem(0)));
    ASSERT_TRUE(drag);

    ASSERT_TRUE(SetChangeableMapping(0));
    // CanDrag and DragData must follow the switch at once, without a refresh of the tree.
    EXPECT_FALSE(Info().tree()->CanDrag(ClientItem(0)));
    EXPECT_EQ(Info().tree()->DragData(ClientItem(0)), nullptr);
    EXPECT_TRUE(Info().tree()->CanDrag(Info().tree()->topLevelItem(0))) << "the default mapping still moves";
    DropOnRow(drag.get(), 0);
    EXPECT_EQ(ServerOf(1), kLineServer) << "a drag begun before the switch went off";
    // The flags of the items are checked only after a refresh, which sets them anew from the
    // switch.
    Info().Refresh();
    EXPECT_FALSE(ClientItem(0)->flags() & Qt::ItemIsDragEnabled);

    ASSERT_TRUE(SetChangeableMapping(1));
    Info().Refresh();
    EXPECT_TRUE(ClientItem(0)->flags() & Qt::ItemIsDragEnabled);
    // The same data that was refused above is now taken; row 0 is "No server".
    DropOnRow(drag.get(), 0);
    EXPECT_EQ(ServerOf(1), 0);
    EXPECT_EQ(ClientItem(0)->text(0), "engineer (No server)");
    // Moving the client away must also withdraw its entries from the server it leaves.
    EXPECT_TRUE(server_->WaitForCall("ZEKRemMapping " + hub + " 100 101"));
}

TEST_F(HubWindowTest, ADroppedClientThatHasGoneIsLeftAlone)
{
    StartHub();
    ASSERT_TRUE(AddClient(1, "engineer"));
    ASSERT_TRUE(AddClient(2, "other"));
    OpenInfo();
    std::unique_ptr<QMimeData> drag(Info().tree()->DragData(ClientItem(0)));
    ASSERT_TRUE(RemoveClient(1));
    ASSERT_TRUE(testsupport::WaitForEvents([&] { return ClientsItem()->childCount() == 1; }));

    DropOnRow(drag.get(), kLineServer);
    EXPECT_EQ(ServerOf(2), 0);
    EXPECT_EQ(ClientItem(0)->text(0), "other (No server)");
    EXPECT_EQ(DefaultMapping(), 0);
}

// Started by activation the window shows; with a default mapping set it
// goes at once: minimised without a tray, into the tray where there is one.
TEST_F(HubWindowTest, AnActivatedHubShowsItsWindowUnlessADefaultMappingIsSet)
{
    StartHub(true);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Window().isMinimized());
    ASSERT_TRUE(SetDefaultMapping(kLineServer));
    program_.reset();

    StartHub(true);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_TRUE(Window().isMinimized()) << "no tray: minimised";
    program_.reset();

    vlk::CServerTray::OverrideAvailable(true);
    StartHub(true);
    EXPECT_FALSE(Window().isVisible());
}

TEST_F(HubWindowTest, AnActivatedHubEndsWhenItsLastClientLeaves)
{
    StartHub(true);
    ASSERT_TRUE(AddClient(1, "engineer"));
    ASSERT_TRUE(SetDefaultMapping(kLineServer));
    testsupport::DeliverPostedEvents();

    // While "Info & mapping" is open the hub stays; closing it checks again.
    Info().Open();
    ASSERT_TRUE(RemoveClient(1));
    testsupport::DeliverPostedEvents();
    EXPECT_EQ(ended_, 0);
    Click(Info(), 1005);
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return ended_ == 1; }));
}

TEST_F(HubWindowTest, AnActivatedHubLingersForTheNextClientAndEndsOnceNoneCame)
{
    StartHub(true);
    ASSERT_TRUE(AddClient(1, "zekctl"));
    ASSERT_TRUE(RemoveClient(1));
    testsupport::DeliverPostedEvents();
    EXPECT_EQ(ended_, 0) << "the hub waits a while for the next command";

    // A client that comes within the wait keeps the hub, past the wait's end.
    ASSERT_TRUE(AddClient(2, "zekctl"));
    EXPECT_FALSE(
        testsupport::WaitForEvents([&] { return ended_ > 0; }, framehub::kIdleLinger + std::chrono::seconds(1)));
    ASSERT_TRUE(RemoveClient(2));
    EXPECT_TRUE(testsupport::WaitForEvents([&] { return ended_ == 1; }));
}

TEST_F(HubWindowTest, HidingGoesIntoATrayOnlyAndTheTrayBringsTheWindowBack)
{
    StartHub();
    Click(Window(), 1000);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_TRUE(Window().isMinimized()) << "without a tray the window is minimised";

    // Switched on while the hub is running, so the hiding has to ask for a tray each time and
    // cannot rely on what was found at the start.
    vlk::CServerTray::OverrideAvailable(true);
    // Brings the window back from its minimised state, so that the next click starts from a
    // visible window.
    Window().ShowInFront();
    Click(Window(), 1000);
    EXPECT_FALSE(Window().isVisible());
    // Registered while the window is hidden; the count is read right after the window returns,
    // without waiting, so it must be up to date by then.
    ASSERT_TRUE(AddClient(1, "engineer"));
    emit Window().tray()->icon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Count(1001), "1");
}

TEST_F(HubWindowTest, RaiseOverTheBusShowsAHiddenWindow)
{
    // Started as if by activation, so the window is hidden from the beginning.
    StartHub(true);
    ASSERT_TRUE(OverBus([] { return vlk::RaiseRunningCopy(vlkbus::kHubName, vlkbus::kHubPath); }));
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(HubWindowTest, APlacementOffTheScreenIsPutBackOntoIt)
{
    {
        // Written before the hub starts, so that the dialog finds it on opening; the inner scope
        // closes the key again first.
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\VLK_FRAMEHUB\\DlgClientInfo", true,
                                         key),
                  vlk::RegStatus::Ok);
        // The first four numbers are left, top, right and bottom: 5500 - 5000 gives a width of 500
        // and 4400 - 4000 a height of 400, at a position far beyond the screen.
        ASSERT_EQ(key.WriteString("WindowPlacement", "5000,4000,5500,4400,1,0"), vlk::RegStatus::Ok);
    }
    StartHub();
    OpenInfo();
    const QRect screen = Info().screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(Info().geometry())) << Info().geometry().x() << "," << Info().geometry().y();
    // The dialog is moved onto the screen but keeps its stored size.
    EXPECT_EQ(Info().size(), QSize(500, 400));

    Info().move(screen.topLeft() + QPoint(10, 20));
    // Closing the dialog saves its placement, so the key may be read only after this.
    Click(Info(), 1005);
    vlk::RegistryKey key;
    std::string saved;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\VLK_FRAMEHUB\\DlgClientInfo", false,
                                     key),
              vlk::RegStatus::Ok);
    ASSERT_EQ(key.ReadString("WindowPlacement", saved), vlk::RegStatus::Ok);
    const auto placement = vlk::ParsePlacement(QString::fromStdString(saved));
    ASSERT_TRUE(placement.has_value()) << saved;
    EXPECT_EQ(placement->normal.size(), QSize(500, 400));
}

TEST_F(HubWindowTest, AboutListsTheProgramAndTheLoadedModules)
{
    StartHub();
    const QList<QAction*> commands = Window().actions();
    // No help is installed: the window offers none that would open nothing.
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0]->text(), "&About Framehub...");
    commands[0]->trigger();
    auto* about = Window().findChild<vlk::CAboutBox*>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About Frame Hub");
    EXPECT_TRUE(vlk::FindControl<QLabel>(*about, 1010)->text().startsWith("Frame Hub\nVersion 1.0.0.0\nCopyright"));
    const QStringList modules = vlk::FindControl<QPlainTextEdit>(*about, 1006)->toPlainText().split('\n');
    ASSERT_GE(modules.size(), 3);
    EXPECT_EQ(modules[0], "Used Modules:");
    EXPECT_EQ(modules[1], "framehub_window_tests  V 1.0.0.0");
    EXPECT_EQ(modules.filter(QRegularExpression("^libQt6Widgets\\.so.* version not available\\.$")).size(), 1);
}

}  // namespace
}  // namespace framehub_test
