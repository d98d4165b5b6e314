/*
 * Checks the main frame of a started program: its bars, menus and titles, which commands are
 * enabled, and where a command goes. The tests call Start() and then ask the frame or the
 * fixture's Enabled and Checked. RoutingTest adds a small document and view that count the
 * commands they receive, so routing can be seen without real sets. The last tests close the frame
 * and start a new program object to see what was kept.
 */
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QRegularExpression>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/doc_manager.h"
#include "app/workspace_bar.h"
#include "commands/command_ids.h"
#include "documents/document.h"
#include "lang/zek_texts.h"
#include "views/view.h"
#include "zek_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zek::test {
namespace {

using namespace cmd;

// A separator in a list of the toolbar's commands.
constexpr CommandId kSeparator = 0;

// Lists the bar in order, with 0 for a separator. An action without a command number would also
// read as 0, so the comparison would show it as a separator in the wrong place.
std::vector<CommandId> ToolbarIds(QToolBar& bar)
{
    std::vector<CommandId> ids;
    for (QAction* action : bar.actions())
        ids.push_back(action->isSeparator() ? kSeparator : action->data().toUInt());
    return ids;
}

TEST_F(ZekTest, StartsWithTheGermanFrameAndTheConnectCommandsEnabled)
{
    CMainFrame& f = Start();
    EXPECT_EQ(f.windowTitle(), "ZEK");
    QStringList menus;
    for (QAction* action : f.menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"&Datei", "&Relais", "PC Parameter", "&Palm", "&View", "&Window", "&Help"}));
    // Compares the whole list, so a button that is added, moved or dropped fails here, and so does
    // a shifted separator.
    EXPECT_EQ(ToolbarIds(f.toolbar()),
              (std::vector<CommandId>{kConnect, kDisconnect, kRelaySave, kRelayToPc, kPcToRelay, kSeparator,
                                      kNewSet, kAddPcFile, kPcSave, kPcClose, kRemovePcBranch, kSeparator,
                                      kIGrPermission, kPrint, kPrintMarked, kCurve, kRecords, kSeparator, kAbout}));
    EXPECT_EQ(f.toolbar().windowTitle(), "Standard");
    EXPECT_EQ(f.dockWidgetArea(&f.workspace_bar()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(f.workspace_bar().windowTitle(), "Workspace");

    // These need neither a connection nor an open document.
    for (CommandId id : {kConnect, kMenuConnect, kPalmConnect, kMenuPalmConnect, kNewSet, kAddPcFile, kAbout,
                         kDirectories, kIGrPassword, kWritePassword, kLanguage, kIGrPermission})
        EXPECT_TRUE(Enabled(id)) << id;
    // These wait for a connection, an open document or marked items, none of which exist right
    // after the start.
    for (CommandId id : {kDisconnect, kMenuDisconnect, kPalmDisconnect, kMenuPalmDisconnect, kPcToPalm, kPalmDelete,
                         kPalmRename, kPalmToPc, kPalmClose, kPcClose, kRemovePcBranch, kPrintMarked, kWindowTile,
                         kRelaySave, kPcSave, kPrint})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Checked(kIGrPermission));
    EXPECT_TRUE(frame().Action(kIGrPermission)->isCheckable());
    EXPECT_TRUE(Checked(kToggleWorkspace));

    const auto& templates = app->documents().templates();
    ASSERT_EQ(templates.size(), 4u);
    // The number 162 stands twice, so the kind is compared as well; the order is that of
    // CZEKApp::RegisterTemplates.
    const std::pair<std::uint32_t, DocKind> expected[] = {
        {159, DocKind::RelayParameters}, {160, DocKind::TripValues}, {162, DocKind::PcSet}, {162, DocKind::PalmSet}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(templates[i].resource_id, expected[i].first);
        EXPECT_EQ(templates[i].kind, expected[i].second);
        EXPECT_FALSE(app->state().IsOpen(expected[i].second));
    }
    EXPECT_EQ(app->state().range_type, 7);
    // InitInstance sets range_type alone; this value comes from CProgramState itself.
    EXPECT_EQ(app->state().trip_range_type, 7);
}

// Runs each command twice: the first run must hide the bar, the second bring it back, with the
// check mark following both times. This works from bars that are visible after the start.
TEST_F(ZekTest, BarCommandsShowAndHideTheirBarsAndCheckWhileShown)
{
    CMainFrame& f = Start();
    struct Case {
        CommandId id;
        // A plain QWidget, because the three bars are of different classes and the test needs no
        // more than their visibility.
        QWidget* bar;
    };
    const Case cases[] = {{kToggleWorkspace, &f.workspace_bar()}, {kToggleToolbar, &f.toolbar()},
                          {kToggleStatusBar, f.statusBar()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(f.Execute(c.id));
        EXPECT_FALSE(c.bar->isVisible());
        EXPECT_FALSE(Checked(c.id));
        ASSERT_TRUE(f.Execute(c.id));
        EXPECT_TRUE(c.bar->isVisible());
        EXPECT_TRUE(Checked(c.id));
    }
}

// A connection of either kind blocks both connect commands, while each kind enables just its own
// disconnect command. The state changes straight from relay to handheld, so what the first had
// enabled must also go off again.
TEST_F(ZekTest, TheConnectionStateDecidesTheConnectAndDisconnectCommands)
{
    CMainFrame& f = Start();
    f.SetConnectionState(ConnectionState::Relay);
    EXPECT_FALSE(Enabled(kConnect));
    EXPECT_FALSE(Enabled(kPalmConnect));
    EXPECT_TRUE(Enabled(kDisconnect));
    EXPECT_TRUE(Enabled(kMenuDisconnect));
    EXPECT_FALSE(Enabled(kPalmDisconnect));
    f.SetConnectionState(ConnectionState::Palm);
    EXPECT_TRUE(Enabled(kPalmDisconnect));
    EXPECT_TRUE(Enabled(kPcToPalm));
    EXPECT_FALSE(Enabled(kPalmToPc));  // no handheld set is the caret item
    EXPECT_FALSE(Enabled(kDisconnect));
}

// Every control a user can reach tells screen readers what it is.
TEST_F(ZekTest, EveryMenuEntryAndToolbarButtonHasAText)
{
    CMainFrame& f = Start();
    QStringList names;
    for (QAction* action : f.toolbar().actions()) {
        // A separator has no tool button, and the null test below would fail on it.
        if (action->isSeparator())
            continue;
        auto* button = qobject_cast<QToolButton*>(f.toolbar().widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->accessibleName().isEmpty()) << action->data().toUInt();
        // Two buttons with one name could not be told apart by ear.
        EXPECT_FALSE(names.contains(button->accessibleName())) << button->accessibleName().toStdString();
        names << button->accessibleName();
        EXPECT_FALSE(action->toolTip().isEmpty()) << action->data().toUInt();
        EXPECT_FALSE(action->icon().isNull()) << action->data().toUInt();
    }
    // A std::function, since a lambda held by auto could not name itself for the descent into
    // submenus.
    std::function<void(QMenu*)> check = [&](QMenu* menu) {
        EXPECT_FALSE(menu->title().isEmpty());
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                // A submenu is judged by its title in the nested call. Hidden entries are passed
                // over, as no user can reach them.
                check(action->menu());
            } else if (!action->isSeparator() && action->isVisible()) {
                EXPECT_FALSE(action->text().isEmpty()) << action->data().toUInt();
            }
        }
    };
    for (QAction* action : f.menuBar()->actions())
        check(action->menu());
    EXPECT_EQ(f.Action(kMenuPalmConnect)->text(), "Palm mit PC verbinden");
    EXPECT_EQ(f.Action(kCsvExport)->text(), "&CSV-Export...");
    EXPECT_EQ(f.Action(kConnect)->toolTip(), "Verbinden");
    EXPECT_EQ(f.Action(kConnect)->statusTip(), "Schutzgerät mit PC Verbinden");
}

// A menu entry as the user reads it: without its mnemonic and its key.
QString Label(const QString& text)
{
    // Cuts at the tab, then drops each "&" that no other "&" follows. "&CSV-Export..." becomes
    // "CSV-Export...", and of a doubled "&&", which stands for a real ampersand, one is left.
    return QString(text.section('\t', 0, 0)).remove(QRegularExpression("&(?!&)")).trimmed();
}

// Follows the steps down through the menus; the list is taken by value because each level uses up
// its first step. It must not be empty. The last step has to be a command, not a submenu, while an
// earlier step has to be a menu that holds the rest.
bool HasPath(const QList<QAction*>& entries, QStringList steps)
{
    const QString step = steps.takeFirst();
    for (QAction* entry : entries) {
        if (entry->isSeparator() || Label(entry->menu() ? entry->menu()->title() : entry->text()) != step)
            continue;
        // The first entry that bears the last step's name decides; later ones of that name on this
        // level are not tried.
        if (steps.isEmpty())
            return !entry->menu();
        if (entry->menu() && HasPath(entry->menu()->actions(), steps))
            return true;
    }
    return false;
}

// Every "*Menu › Item*" path of the user guide leads to a command of the
// program's menus.
TEST_F(ZekTest, EveryMenuPathOfTheGuideIsInTheMenus)
{
    CMainFrame& f = Start();
    const char* source = std::getenv("VLK_SOURCE_DIR");
    // The guide is read from the source tree, so the test needs this variable and fails at once
    // without it.
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::filesystem::path(source) / "docs" / "USER_GUIDE.md");
    ASSERT_TRUE(in);
    const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A path may be broken over two lines of the text.
    const QString text = QString::fromStdString(guide).replace(QRegularExpression("\\s*\n\\s*"), " ");
    // Takes text between two stars that contains at least one "›"; an emphasised word without it
    // is no path.
    static const QRegularExpression path("\\*([^*]+›[^*]+)\\*");
    QStringList paths;
    for (QRegularExpressionMatchIterator it = path.globalMatch(text); it.hasNext();)
        paths << it.next().captured(1);
    // Without this an unmatched pattern would leave the loop below with nothing to check, and the
    // test would pass.
    ASSERT_FALSE(paths.isEmpty());
    for (const QString& named : paths) {
        QStringList steps;
        for (const QString& step : named.split(QString("›")))
            steps << step.trimmed();
        EXPECT_TRUE(HasPath(f.menuBar()->actions(), steps)) << named.toStdString();
    }
}

TEST_F(ZekTest, TheToolbarMenuHoldsTheBars)
{
    CMainFrame& f = Start();
    // Qt leaves a popup menu made this way to the caller, hence the owning pointer.
    std::unique_ptr<QMenu> menu(f.createPopupMenu());
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Standard Toolbar", "&Workspace"}));
}

// A document that answers kPcSave and may refuse to close, in a view that answers kPrint.
class RoutedDocument : public CDocument {
public:
    RoutedDocument() : CDocument(static_cast<int>(DocKind::PcSet)) {}
    // The comma expression counts the command and yields true. For other commands the left side is
    // false, so nothing is counted and the command stays unanswered.
    bool RunCommand(CommandId id) override { return id == kPcSave && (++saves, true); }
    std::optional<CCommandState> CommandState(CommandId id) const override
    {
        // A default state means the command is answered and enabled; nullopt means that this
        // object does not know it.
        return id == kPcSave ? std::optional<CCommandState>(CCommandState{}) : std::nullopt;
    }
    bool CanClose() override { return may_close; }
    int saves = 0;
    bool may_close = true;
};

class RoutedView : public CView {
public:
    using CView::CView;
    bool RunCommand(CommandId id) override { return id == kPrint && (++prints, true); }
    std::optional<CCommandState> CommandState(CommandId id) const override
    {
        return id == kPrint ? std::optional<CCommandState>(CCommandState{}) : std::nullopt;
    }
    int prints = 0;
};

// Opens the counting document and view through the real document manager, so they take the same
// way into the frame as the program's own.
class RoutingTest : public ZekTest {
protected:
    // The view maker also notes the view it makes, so after several calls the member view is that
    // of the latest document.
    RoutedDocument* Open()
    {
        const CDocTemplate routed{162, DocKind::PcSet, "RoutedDocument",
                                  [] { return std::make_unique<RoutedDocument>(); },
                                  [this](CDocument& d) { return view = new RoutedView(d); }};
        // The cast is sound because the template's first maker creates nothing but RoutedDocument.
        return static_cast<RoutedDocument*>(app->documents().Open(routed));
    }
    RoutedView* view = nullptr;
};

// The view answers kPrint and the document kPcSave, so one count on each side shows that both are
// reached and that neither takes the other's command.
TEST_F(RoutingTest, CommandsGoToTheActiveViewAndItsDocument)
{
    CMainFrame& f = Start();
    EXPECT_FALSE(Enabled(kPrint));
    RoutedDocument* document = Open();
    document->SetTitle("/srv/relais/a.zek");
    EXPECT_TRUE(Enabled(kPrint));
    EXPECT_TRUE(Enabled(kPcSave));
    EXPECT_TRUE(Enabled(kWindowTile));
    EXPECT_EQ(f.windowTitle(), "/srv/relais/a.zek - ZEK");
    ASSERT_TRUE(f.Execute(kPrint));
    ASSERT_TRUE(f.Execute(kPcSave));
    EXPECT_EQ(view->prints, 1);
    EXPECT_EQ(document->saves, 1);
}

// A menu entry is the toolbar button it is the same as: it runs the
// button's handler and is enabled when the button is.
TEST_F(RoutingTest, AMenuEntryRunsAndFollowsItsToolbarButton)
{
    CMainFrame& f = Start();
    const std::pair<CommandId, CommandId> twins[] = {
        {kMenuConnect, kConnect},           {kMenuDisconnect, kDisconnect},     {kMenuRelaySave, kRelaySave},
        {kMenuRelayToPc, kRelayToPc},       {kMenuPcToRelay, kPcToRelay},       {kMenuNewSet, kNewSet},
        {kMenuOpen, kAddPcFile},            {kMenuPcSave, kPcSave},             {kMenuPcClose, kPcClose},
        {kMenuRemoveTree, kRemovePcBranch}, {kMenuPalmConnect, kPalmConnect},   {kMenuPalmDisconnect, kPalmDisconnect},
        {kMenuPalmSave, kPalmSave},         {kMenuPalmDelete, kPalmDelete},     {kMenuPalmRename, kPalmRename},
        {kMenuPalmToPc, kPalmToPc},         {kMenuPcToPalm, kPcToPalm},         {kMenuPalmClose, kPalmClose},
    };
    // Enabling is compared in all three connection states, as twins that agree in one could still
    // differ in another.
    for (const ConnectionState state : {ConnectionState::None, ConnectionState::Relay, ConnectionState::Palm}) {
        f.SetConnectionState(state);
        for (const auto& [menu, button] : twins)
            EXPECT_EQ(Enabled(menu), Enabled(button)) << menu << " in state " << static_cast<int>(state);
    }
    // The loop ends in the handheld state, so this proves that at least one twin was really
    // enabled and not just equal in being off.
    EXPECT_TRUE(Enabled(kMenuPalmDisconnect));
    f.SetConnectionState(ConnectionState::None);
    RoutedDocument* document = Open();
    EXPECT_TRUE(Enabled(kMenuPcSave));
    // The document answers kPcSave alone, so the count can rise only if the menu's number is
    // turned into the button's.
    ASSERT_TRUE(f.Execute(kMenuPcSave));
    EXPECT_EQ(document->saves, 1);
}

// The frame's title names the document, then the program, also while a
// maximised child would put its own into it; a child opened then opens
// maximised as well.
TEST_F(RoutingTest, TheTitleKeepsOneFormAndChildrenOpenAsTheAreaShowsThem)
{
    CMainFrame& f = Start();
    EXPECT_EQ(f.windowTitle(), "ZEK");
    Open()->SetTitle("a.zek");
    f.mdi_area().currentSubWindow()->showMaximized();
    EXPECT_EQ(f.windowTitle(), "a.zek - ZEK");
    RoutedDocument* second = Open();
    second->SetTitle("b.zek");
    // The second child was never maximised itself; it takes that from the first.
    EXPECT_TRUE(f.mdi_area().currentSubWindow()->isMaximized());
    EXPECT_EQ(f.windowTitle(), "b.zek - ZEK");
    f.mdi_area().currentSubWindow()->showNormal();
    EXPECT_EQ(f.windowTitle(), "b.zek - ZEK");
    // The third child opens after the area went back to normal windows, so it must not be
    // maximised.
    Open();
    EXPECT_FALSE(f.mdi_area().currentSubWindow()->isMaximized());
}

// The keys of the new and open commands are shown where the commands are.
TEST_F(ZekTest, TheMenuShowsTheKeysOfNewAndOpen)
{
    CMainFrame& f = Start();
    EXPECT_EQ(f.Action(kMenuNewSet)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(f.Action(kMenuOpen)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QList<QKeySequence> keys;
    for (QAction* action : f.findChildren<QAction*>())
        if (!action->shortcut().isEmpty())
            keys << action->shortcut();
    // Qt treats a key that two enabled actions share as ambiguous and triggers neither, so the
    // menu entry and the button must not both hold it.
    EXPECT_EQ(keys.count(QKeySequence(Qt::CTRL | Qt::Key_N)), 1) << "one action owns the key";
    QMenu* pc_menu = f.menuBar()->findChild<QMenu*>(QString::number(vlk::zek_text::kPopupPcParameter));
    ASSERT_NE(pc_menu, nullptr);
    // The menu has to contain the very action that owns the key, or it would not show the key.
    EXPECT_TRUE(pc_menu->actions().contains(f.Action(kMenuNewSet)));
}

TEST_F(RoutingTest, ADocumentThatRefusesToCloseKeepsTheProgramOpen)
{
    CMainFrame& f = Start();
    RoutedDocument* document = Open();
    // One refusing document must stop the close: the frame stays visible and keeps its child.
    document->may_close = false;
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.mdi_area().subWindowList().size(), 1);

    // Lets the frame close in the end, which also shows that the earlier refusal left nothing
    // blocked.
    document->may_close = true;
    EXPECT_TRUE(f.close());
}

TEST_F(ZekTest, BarsComeBackAsTheyWereLeft)
{
    {
        CMainFrame& f = Start();
        f.Execute(kToggleWorkspace);
        f.Execute(kToggleStatusBar);
        EXPECT_TRUE(f.close());
    }
    // The new object is built before the old one is destroyed; Start() then works on the new one
    // and must find the saved state.
    app = std::make_unique<CZEKApp>();
    CMainFrame& f = Start();
    EXPECT_FALSE(f.workspace_bar().isVisible());
    EXPECT_FALSE(f.statusBar()->isVisible());
    // The toolbar was left alone, so the saved state must not have hidden more than the two bars.
    EXPECT_TRUE(f.toolbar().isVisible());
}

// A size saved on a larger screen is fitted onto this one.
TEST_F(ZekTest, ARestoredWindowFitsTheScreen)
{
    // The available area leaves out space the desktop keeps for itself, such as a task bar.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        CMainFrame& f = Start();
        // Wider by 400 and higher by 300 than the screen, and shifted inward, so both size and
        // position need fitting at the next start.
        f.setGeometry(screen.left() + 100, screen.top() + 50, screen.width() + 400, screen.height() + 300);
        EXPECT_TRUE(f.close());
    }
    app = std::make_unique<CZEKApp>();
    CMainFrame& f = Start();
    EXPECT_LE(f.width(), screen.width());
    EXPECT_LE(f.height(), screen.height());
    EXPECT_TRUE(screen.contains(f.geometry().topLeft()));
}

}  // namespace
}  // namespace zek::test
