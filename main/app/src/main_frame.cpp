/*
 * Runs the main window: it builds menus, bars and workspace tree, sends each command to whatever
 * target answers it, and guards the connection to the relay or the handheld. The constructor makes
 * the relay link and its connections; LoadFrame then builds the command catalogue, the workspace
 * and the set and handheld commands, which most other methods rely on. A triggered action goes
 * along the route from the active view to the application, and UpdateCommands asks the same route
 * for each action's state. Closing and disconnecting first close documents, whose save prompts may
 * start a relay write; the interrupted step is kept in after_write_ and resumed once that write
 * has succeeded and the relay is idle.
 */
#include "app/main_frame.h"

#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <utility>

#include "app/bar_state.h"
#include "app/command_catalogue.h"
#include "app/doc_manager.h"
#include "app/marked_print.h"
#include "app/palm_commands.h"
#include "app/password_dialogs.h"
#include "app/recent_files.h"
#include "app/set_commands.h"
#include "app/workspace_bar.h"
#include "app/zek_app.h"
#include "commands/command_ids.h"
#include "documents/texts.h"
#include "documents/zek_doc_parameter.h"
#include "relay/relay_link.h"
#include "ui/message_box.h"
#include "ui/modal.h"
#include "ui/multi_tree.h"
#include "views/child_frame.h"
#include "views/records_window.h"
#include "views/view.h"

namespace zek {
namespace {

using namespace cmd;
using Frame = CMainFrame;

constexpr std::uint32_t kToolbarTitle = 101;
constexpr std::uint32_t kCannotConnect = 1449;
constexpr QSize kToolbarButton(38, 29);
constexpr QSize kFirstSize(1024, 700);

}  // namespace

std::span<const CCommandRow<CMainFrame>> CMainFrame::Rows()
{
    // Each row gives a command, its handler, then optionally the test that enables it and the test
    // that ticks it. A null third entry leaves the enabling test out where there is only a tick.
    // The table is static because the returned span points into it.
    static const CCommandRow<Frame> rows[] = {
        {kConnect, &Frame::OnConnectRelay, &Frame::CanConnect},
        {kDisconnect, &Frame::OnDisconnectRelay, &Frame::CanDisconnect},
        {kIGrPermission, &Frame::OnToggleIGrPermission, nullptr, &Frame::HasIGrPermission},
        {kPrintMarked, &Frame::OnPrintMarked, &Frame::HasCaretItem},
        {kRecords, &Frame::OnRecords},
        {kToggleWorkspace, &Frame::OnToggleWorkspace, nullptr, &Frame::WorkspaceShown},
        {kToggleToolbar, &Frame::OnToggleToolbar, nullptr, &Frame::ToolbarShown},
        {kToggleStatusBar, &Frame::OnToggleStatusBar, nullptr, &Frame::StatusBarShown},
        {kWindowCascade, &Frame::OnCascade, &Frame::HasChildren},
        {kWindowTile, &Frame::OnTile, &Frame::HasChildren},
        {kWindowArrange, &Frame::OnArrangeIcons, &Frame::HasChildren},
        {kExit, &Frame::OnExit},
    };
    return rows;
}

CMainFrame::CMainFrame(CZEKApp& app, CDocManager& documents)
    : app_(app), documents_(documents), mdi_(new QMdiArea(this)), relay_(new CRelayLink(this))
{
    AnswerFrom(*this, Rows());
    // The other parts of the program reach the relay through this shared pointer; the destructor
    // clears it again because the link is a child of this window and dies with it.
    app_.state().relay = relay_;
    connect(relay_, &CRelayLink::BusyChanged, this, &CMainFrame::UpdateCommands);
    // Connected after UpdateCommands for the same signal, and Qt calls slots in the order of
    // connection, so command states are refreshed before a waiting disconnect or close is taken
    // up.
    connect(relay_, &CRelayLink::BusyChanged, this, [this](bool busy) {
        if (!busy)
            ContinueAfterWrite();
    });
    connect(relay_, &CRelayLink::Progress, this, &CMainFrame::ShowProgress);
    connect(relay_, &CRelayLink::Message, this, [this](const QString& text) { vlk::ShowMessage(this, {0, text, {}}); });
    connect(relay_, &CRelayLink::ConnectFinished, this, &CMainFrame::OnConnectFinished);
    connect(relay_, &CRelayLink::RecordsPending, this, &CMainFrame::OnRecordsPending);
    UpdateTitle();
    setWindowIcon(QIcon(":/zek/icons/zek.svg"));
    mdi_->setAccessibleName(Text(kApplicationName));
    // Children past the area are reached by scrolling; without scroll bars
    // Qt would make the frame grow to hold them.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
}

CMainFrame::~CMainFrame()
{
    app_.state().relay = nullptr;
}

// Until this has run, Action returns null and UpdateCommands does nothing, since both depend on
// commands_.
bool CMainFrame::LoadFrame()
{
    commands_ = std::make_unique<CCommandCatalogue>(*this);
    // The action's data is its own command number; HandlerOf turns it into the number that the
    // targets are asked for. UpdateCommands uses the same translation, so state and execution
    // refer to the same command.
    for (QAction* action : commands_->Actions())
        connect(action, &QAction::triggered, this,
                [this, id = commands_->HandlerOf(action->data().toUInt())] { Route(id); });

    window_menu_ = commands_->BuildMenuBar(*menuBar());
    connect(window_menu_, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowMenu);
    // The search is recursive, so submenus also refresh the command states just before they open.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);

    toolbar_ = addToolBar(Text(kToolbarTitle));
    // Qt's saved window state recognises a toolbar by its object name, so the name must stay the
    // same from one run to the next.
    toolbar_->setObjectName(QString::number(kToggleToolbar));
    toolbar_->setIconSize(QSize(24, 24));
    commands_->BuildToolBar(*toolbar_);
    for (QAction* action : toolbar_->actions())
        if (QWidget* button = toolbar_->widgetForAction(action))
            button->setMinimumSize(kToolbarButton);

    idle_ = new QLabel(Text(vlk::zek_text::kIdleMessage), this);
    statusBar()->addWidget(idle_, 1);

    workspace_ = new CWorkspaceBar(this);
    workspace_->resize(200, 200);
    addDockWidget(Qt::LeftDockWidgetArea, workspace_);
    resizeDocks({workspace_}, {200}, Qt::Horizontal);

    documents_.AttachArea(*mdi_);
    // The order matters: the set commands need the workspace, and the handheld commands need the
    // set commands.
    sets_ = new CSetCommands(app_.state(), documents_, *workspace_);
    palm_ = new CPalmCommands(app_.state(), documents_, *workspace_, *sets_, *this);
    connect(sets_, &CSetCommands::PalmSetActivated, palm_, &CPalmCommands::Open);
    connect(&workspace_->tree(), &vlk::CMultiTree::RightClick, this, [this] { ShowTreeMenu(QCursor::pos()); });
    // The menu key brings no mouse position, so the menu opens at the centre of the current row.
    // visualRect is in viewport coordinates, hence the mapping through the viewport.
    connect(&workspace_->tree(), &vlk::CMultiTree::MenuKey, this, [this] {
        vlk::CMultiTree& tree = workspace_->tree();
        ShowTreeMenu(tree.viewport()->mapToGlobal(tree.visualRect(tree.currentIndex()).center()));
    });
    connect(sets_, &CSetCommands::RecentFilesChanged, this, &CMainFrame::UpdateRecentFiles);
    // Several commands depend on the tree's current item or on which items exist, so moving the
    // caret and adding or removing rows all refresh their states.
    connect(workspace_->tree().selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CMainFrame::UpdateCommands);
    connect(&workspace_->model(), &QAbstractItemModel::rowsInserted, this, &CMainFrame::UpdateCommands);
    connect(&workspace_->model(), &QAbstractItemModel::rowsRemoved, this, &CMainFrame::UpdateCommands);
    UpdateRecentFiles();
    // The window may be null when the last child closes, or a records window without a document.
    // The cast fails in both cases, and just the title and the commands are updated.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (auto* child = qobject_cast<CChildFrame*>(window))
            WatchDocument(&child->document());
        UpdateTitle();
        UpdateCommands();
    });
    connect(workspace_, &QDockWidget::visibilityChanged, this, &CMainFrame::UpdateCommands);
    connect(toolbar_, &QToolBar::visibilityChanged, this, &CMainFrame::UpdateCommands);

    // The first size applies when no earlier arrangement could be restored.
    if (!RestoreBarState(*this))
        resize(kFirstSize);
    // The permission is not carried over from an earlier run: each start begins without it.
    SetIGrPermission(false);
    UpdateCommands();
    return true;
}

QAction* CMainFrame::Action(CommandId id) const
{
    return commands_ ? commands_->Action(id) : nullptr;
}

// The order decides who answers: the active child's view, its document, the frame, the set
// commands, the handheld commands, then the application. The set and handheld commands are tested
// for null because the route can be asked for before LoadFrame has made them.
std::vector<CCommandTarget*> CMainFrame::Route() const
{
    std::vector<CCommandTarget*> route;
    if (CChildFrame* child = documents_.ActiveChild()) {
        route.push_back(&child->view());
        route.push_back(&child->document());
    }
    route.push_back(const_cast<CMainFrame*>(this));
    if (sets_)
        route.push_back(sets_);
    if (palm_)
        route.push_back(palm_);
    route.push_back(&app_);
    return route;
}

void CMainFrame::Route(CommandId id)
{
    // Stops at the first target that runs the command. The targets behind it are not touched
    // afterwards, which matters because a command can close the very document on the route.
    for (CCommandTarget* target : Route())
        if (target->RunCommand(id))
            break;
    UpdateCommands();
}

// Runs a command from code as if the user had chosen it. The states are refreshed first so that
// the enabled test is current. False means that the command is unknown or disabled; true means
// that it was triggered, not that it succeeded.
bool CMainFrame::Execute(CommandId id)
{
    UpdateCommands();
    QAction* action = Action(id);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

void CMainFrame::UpdateCommands()
{
    if (!commands_)
        return;
    const std::vector<CCommandTarget*> route = Route();
    for (QAction* action : commands_->Actions()) {
        const CommandId id = commands_->HandlerOf(action->data().toUInt());
        std::optional<CCommandState> state;
        // The first target that knows the command decides, even if its answer is "disabled"; later
        // targets are not asked. The assignment inside the condition keeps that answer for the
        // lines below.
        for (const CCommandTarget* target : route)
            if ((state = target->CommandState(id)))
                break;
        // A command that no target answers ends up disabled and without a tick. Checkable is set
        // before checked because Qt ignores a tick on an action that is not checkable. Setting the
        // tick does not emit triggered, so no command runs from here.
        action->setEnabled(state && state->enabled);
        action->setCheckable(state && state->checkable);
        action->setChecked(state && state->checked);
    }
}

void CMainFrame::WatchDocument(QObject* document)
{
    auto* watched = qobject_cast<CDocument*>(document);
    // A document is offered each time its window is activated; the property marks it on the first
    // visit, so its signals are not connected twice.
    if (!watched || watched->property("watched").toBool())
        return;
    watched->setProperty("watched", true);
    connect(watched, &CDocument::ModifiedChanged, this, &CMainFrame::UpdateCommands);
    connect(watched, &CDocument::TitleChanged, this, &CMainFrame::UpdateTitle);
    // Queued, because the signal comes while the document is still being destroyed; the commands
    // are asked again from the event loop, when it is gone.
    connect(watched, &QObject::destroyed, this, &CMainFrame::UpdateCommands, Qt::QueuedConnection);
    // Only a set of this class reports the end of a write, which a postponed disconnect or close
    // waits for.
    if (auto* relay_set = qobject_cast<CZEKDocParameter*>(watched))
        connect(relay_set, &CZEKDocParameter::WriteEnded, this, &CMainFrame::OnWriteEnded);
}

// One form: the active document, then the program. The window system adds
// nothing, since the title ends with the program's name.
void CMainFrame::UpdateTitle()
{
    const CChildFrame* child = documents_.ActiveChild();
    title_ = child ? child->document().title() + " - " + Text(kApplicationName) : Text(kApplicationName);
    setWindowTitle(title_);
}

// A maximised child writes its own title into the frame's ("ZEK - [a.zek]");
// the frame keeps its form.
void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Setting the title raises this event once more, but by then both titles are equal and the
    // recursion ends. An empty title_ means that UpdateTitle has not run yet.
    if (event->type() == QEvent::WindowTitleChange && !title_.isEmpty() && windowTitle() != title_)
        setWindowTitle(title_);
}

void CMainFrame::UpdateWindowMenu()
{
    // Entries from the last opening, the separator among them, carry the "child" property and are
    // taken out; the menu's fixed commands stay. The loop runs over a copy of the action list, so
    // removing from the menu does not disturb it.
    for (QAction* action : window_menu_->actions()) {
        if (!action->property("child").isValid())
            continue;
        window_menu_->removeAction(action);
        action->deleteLater();
    }
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (!windows.isEmpty())
        window_menu_->addSeparator()->setProperty("child", true);
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        // Window titles hold the placeholder "[*]", which Qt fills in for windows but not for menu
        // entries, so it is replaced by hand: "a.zek[*]" becomes "a.zek*" when modified, else
        // "a.zek".
        QString title = window->windowTitle().replace("[*]", window->isWindowModified() ? "*" : "");
        // The title is inserted last, so a percent sign in a file name is not taken for a place
        // marker.
        QAction* action = window_menu_->addAction(QString("&%1 %2").arg(i + 1).arg(title));
        action->setProperty("child", true);
        action->setCheckable(true);
        action->setChecked(window == mdi_->currentSubWindow());
        connect(action, &QAction::triggered, this, [this, window] { mdi_->setActiveSubWindow(window); });
    }
}

void CMainFrame::SetConnectionState(ConnectionState state)
{
    connection_state_ = state;
    // While the relay works, the label belongs to the progress steps; ShowProgress brings the idle
    // text back when it gets an empty step.
    if (!relay_->busy())
        idle_->setText(IdleText());
    UpdateCommands();
}

void CMainFrame::SetIGrPermission(bool granted)
{
    app_.state().igr_permission = granted;
    // What a parameter view shows can depend on the permission, so the flag is stored first and
    // each open set then refreshes its view.
    for (const COpenSet& set : app_.state().open_sets.records())
        set.document->UpdateParameterView();
    UpdateCommands();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Not while the relay works: its result would find no window.
    if (relay_->busy()) {
        event->ignore();
        const std::uint32_t id = vlk::zek_text::kRelayStillWorking;
        vlk::ShowMessage(this, {id, Text(id), {}, vlk::MessageButtons::Ok, vlk::MessageIcon::Information});
        return;
    }
    // The documents close first, each with its save prompt: a save to the
    // relay or the handheld still needs its client. A refusal keeps the
    // program open.
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        if (!window->close()) {
            event->ignore();
            // A refusal may be a plain Cancel or a save to the relay that is now running;
            // AwaitWrite tells them apart. Children closed before the refusal stay closed.
            AwaitWrite(AfterWrite::Close);
            return;
        }
    }
    // The clients go only after the last document has closed, and the bar state is saved while the
    // bars still exist.
    ReleaseClients();
    SaveBarState(*this);
    event->accept();
}

// Qt calls this for the context menu of the bars and takes over the returned menu, so a new one is
// made each time.
QMenu* CMainFrame::createPopupMenu()
{
    auto* menu = new QMenu(this);
    commands_->FillToolbarsMenu(*menu);
    UpdateCommands();
    return menu;
}

void CMainFrame::ReleaseClients()
{
    relay_->Disconnect();
    palm_->Release();
    // Set directly, not through SetConnectionState: the window is closing, so neither the idle
    // text nor the commands need a refresh.
    connection_state_ = ConnectionState::None;
}

void CMainFrame::ShowTreeMenu(const QPoint& where)
{
    QStandardItem* caret = workspace_->CaretItem();
    if (!caret)
        return;
    const std::vector<QStandardItem*> others = sets_->CompareCandidates(*caret);
    const std::vector<QStandardItem*> marked = workspace_->MarkedSets();
    // Without a set to compare with and with fewer than two marked sets, the menu would be empty,
    // so none opens. With two marked sets and no candidates it holds the coordination entry alone.
    if (others.empty() && marked.size() < 2)
        return;
    QMenu menu(this);
    if (!others.empty()) {
        QMenu* compare = menu.addMenu(Text(vlk::zek_text::kCompareWith));
        for (QStandardItem* other : others)
            connect(compare->addAction(CSetCommands::CompareName(*other)), &QAction::triggered, this,
                    [this, caret, other] { sets_->Compare(*caret, *other); });
    }
    if (marked.size() >= 2)
        connect(menu.addAction(MenuText(vlk::zek_text::kMenuFrame, kCoordination)), &QAction::triggered, this,
                [this] { Execute(kCoordination); });
    menu.exec(where);
}

// Told once until the records are stored again: the status line and a message.
void CMainFrame::OnRecordsPending(const QString& reason, bool lost)
{
    const std::uint32_t id = lost ? vlk::zek_text::kRecordLost : vlk::zek_text::kRecordsPending;
    const QString text = QString::fromStdString(vlk::ZekResources().FormatString(id, {reason.toStdString()}));
    statusBar()->showMessage(text);
    vlk::ShowMessage(this, {id, text, {}, vlk::MessageButtons::Ok, vlk::MessageIcon::Warning});
}

// The step stays in the status line's own label until the operation ends:
// a menu's prompts only cover it for a while.
void CMainFrame::ShowProgress(const QString& step)
{
    idle_->setText(step.isEmpty() ? IdleText() : step);
}

QString CMainFrame::IdleText() const
{
    if (!relay_->connected())
        return Text(vlk::zek_text::kIdleMessage);
    const std::string library = relay_->library().toStdString();
    return QString::fromStdString(vlk::ZekResources().FormatString(vlk::zek_text::kConnectedThrough, {library}));
}

bool CMainFrame::IsIdle() const
{
    return connection_state_ == ConnectionState::None;
}

bool CMainFrame::CanConnect() const
{
    // The connection state stays None until OnConnectFinished, so it cannot tell of an attempt
    // that is still running; the busy test covers relay work. With a handheld connected, the state
    // is Palm and the answer is no.
    return IsIdle() && !relay_->busy();
}

bool CMainFrame::CanDisconnect() const
{
    return IsRelayConnected() && !relay_->busy();
}

bool CMainFrame::IsRelayConnected() const
{
    return connection_state_ == ConnectionState::Relay;
}

void CMainFrame::UpdateRecentFiles()
{
    const QStringList& files = sets_->recent_files().files();
    const CommandId ids[] = {kRecentFile1, kRecentFile2, kRecentFile3, kRecentFile4};
    // The loop relies on kSize being no larger than the four ids above, and on the catalogue
    // holding an action for each. With two files, entries 1 and 2 show their paths and the
    // remaining ones are hidden and emptied.
    for (int i = 0; i < CRecentFiles::kSize; ++i) {
        QAction* action = Action(ids[i]);
        action->setVisible(i < files.size());
        action->setText(i < files.size() ? QString("&%1 %2").arg(i + 1).arg(files[i]) : QString());
        action->setStatusTip(i < files.size() ? files[i] : QString());
    }
}

bool CMainFrame::HasCaretItem() const
{
    return workspace_->HasCaretItem();
}

bool CMainFrame::HasIGrPermission() const
{
    return app_.state().igr_permission;
}

bool CMainFrame::WorkspaceShown() const
{
    // Asks whether the bar would show within this frame, so the answer is right even while the
    // frame itself is hidden. The toolbar and status bar tests work the same way.
    return workspace_->isVisibleTo(this);
}

bool CMainFrame::ToolbarShown() const
{
    return toolbar_->isVisibleTo(this);
}

bool CMainFrame::StatusBarShown() const
{
    return statusBar()->isVisibleTo(this);
}

bool CMainFrame::HasChildren() const
{
    return !mdi_->subWindowList().isEmpty();
}

// Taking the permission away needs no password; granting it does.
void CMainFrame::OnToggleIGrPermission()
{
    if (app_.state().igr_permission)
        SetIGrPermission(false);
    else
        GrantIGrPermission();
}

// False when the password cannot be read or the prompt is not accepted; the permission then stays
// as it was.
bool CMainFrame::GrantIGrPermission()
{
    if (!IGrPasswordReadable(this))
        return false;
    CIGrPasswordPrompt prompt(this);
    if (vlk::RunModal(prompt) != QDialog::Accepted)
        return false;
    SetIGrPermission(true);
    return true;
}

void CMainFrame::OnConnectRelay()
{
    // The outcome arrives later in OnConnectFinished; the connection state does not change here.
    relay_->Connect();
}

void CMainFrame::OnConnectFinished(bool connected, std::int32_t hardware_type, const QString& cause)
{
    // A failed attempt leaves the state and the tree as they were.
    if (!connected) {
        const std::string because = cause.toStdString();
        const std::string why = vlk::ZekResources().FormatString(vlk::zek_text::kFaultCause, {because});
        vlk::ShowMessage(this, {kCannotConnect, Text(kCannotConnect) + "\n" + QString::fromStdString(why), {}});
        return;
    }
    SetConnectionState(ConnectionState::Relay);
    workspace_->AddRelayBranch(hardware_type);
}

// A write that the save prompt of a disconnect or of closing started: once
// the relay holds the set, the disconnect or close goes on when the relay
// is idle again; a failed write (its message says why) keeps the connection.
void CMainFrame::OnWriteEnded(bool holds_set)
{
    if (!holds_set)
        after_write_ = AfterWrite::Nothing;
    // True just when a disconnect or close is waiting for this write. After an ordinary save
    // after_write_ is Nothing, so the next idle signal starts nothing.
    write_done_ = holds_set && after_write_ != AfterWrite::Nothing;
}

void CMainFrame::ContinueAfterWrite()
{
    if (!write_done_)
        return;
    // Both marks are cleared before the step starts, so a later idle signal cannot run it a second
    // time. If another document refuses to close, the resumed step sets them anew through
    // AwaitWrite.
    write_done_ = false;
    const AfterWrite after = std::exchange(after_write_, AfterWrite::Nothing);
    // Started from the event loop, not from within the relay's own signal, because both steps end
    // by disconnecting that relay.
    QTimer::singleShot(0, this,
                       after == AfterWrite::Disconnect ? &CMainFrame::OnDisconnectRelay : &CMainFrame::OnExit);
}

// A document that stays open: a write that its save prompt started is on
// its way when the relay is busy, so the action waits for its end.
void CMainFrame::AwaitWrite(AfterWrite after)
{
    // An idle relay means that the user cancelled, so nothing is left to resume. Clearing
    // write_done_ makes sure that only the end of the new write counts.
    after_write_ = relay_->busy() ? after : AfterWrite::Nothing;
    write_done_ = false;
}

// The relay's documents close first, with their prompts; one that stays
// (a Cancel, a write still on its way) keeps the connection.
void CMainFrame::OnDisconnectRelay()
{
    // The first document that stays ends the whole disconnect: the connection, the tree branch and
    // the open marks below are left as they are.
    for (const DocKind kind : {DocKind::RelayParameters, DocKind::TripValues})
        for (CZEKDoc* document : app_.state().open_sets.OfKind(kind))
            if (!documents_.Close(*document))
                return AwaitWrite(AfterWrite::Disconnect);
    app_.state().SetOpen(DocKind::RelayParameters, false);
    app_.state().SetOpen(DocKind::TripValues, false);
    SetConnectionState(ConnectionState::None);
    workspace_->RemoveRelayBranch();
    relay_->Disconnect();
}

void CMainFrame::OnPrintMarked()
{
    CMarkedPrint::Start(app_.state(), workspace_->MarkedSets(), this);
}

// One records window: a second command brings it forward.
void CMainFrame::OnRecords()
{
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        if (qobject_cast<CRecordsWindow*>(window)) {
            mdi_->setActiveSubWindow(window);
            return;
        }
    }
    auto* window = new CRecordsWindow;
    window->setWindowIcon(windowIcon());
    // Connected with the window as receiver, so Qt drops the connection when the window is
    // destroyed.
    connect(relay_, &CRelayLink::RecordKept, window, &CRecordsWindow::Refresh);
    mdi_->addSubWindow(window);
    window->show();
}

void CMainFrame::OnToggleWorkspace()
{
    workspace_->setVisible(!workspace_->isVisibleTo(this));
}

void CMainFrame::OnToggleToolbar()
{
    toolbar_->setVisible(!toolbar_->isVisibleTo(this));
}

void CMainFrame::OnToggleStatusBar()
{
    // No visibility signal of the status bar is connected here; its tick follows because Route
    // refreshes the states after each command.
    statusBar()->setVisible(!statusBar()->isVisibleTo(this));
}

void CMainFrame::OnCascade()
{
    mdi_->cascadeSubWindows();
}

// The children share the area in a grid of equal tiles, each smaller than
// its fitted size where all do not fit otherwise (its table scrolls then).
// Qt's own tiling keeps that size as the smallest and makes the frame grow
// past the screen instead.
void CMainFrame::OnTile()
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : mdi_->subWindowList())
        if (!window->isMinimized())
            windows << window;
    if (windows.isEmpty())
        return;
    // Columns are the square root rounded up, and rows are the count divided by the columns,
    // rounded up. Five windows give 3 columns and (5 + 3 - 1) / 3 = 2 rows, with three windows
    // above and two below.
    const int columns = static_cast<int>(std::ceil(std::sqrt(windows.size())));
    const int rows = static_cast<int>((windows.size() + columns - 1) / columns);
    const QRect area = mdi_->viewport()->rect();
    const int width = area.width() / columns;
    const int height = area.height() / rows;
    for (int i = 0; i < windows.size(); ++i) {
        const int column = i % columns;
        const int row = i / columns;
        QRect tile(area.left() + column * width, area.top() + row * height, width, height);
        // The division drops a remainder, which the last column and the last row take up. An area
        // 1000 wide in 3 columns gives tiles of 333; the last one starts at 666 and is stretched
        // to 334.
        if (column == columns - 1)
            tile.setRight(area.right());
        if (row == rows - 1)
            tile.setBottom(area.bottom());
        // A maximised child must return to normal before it can take a tile, and the lower minimum
        // must be set before the geometry, or Qt would enlarge the tile to the old minimum.
        windows[i]->showNormal();
        windows[i]->setMinimumSize(windows[i]->minimumSizeHint());
        windows[i]->setGeometry(tile);
    }
}

void CMainFrame::OnArrangeIcons()
{
    // Minimised children in a row along the bottom of the area.
    int x = 0;
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        if (!window->isMinimized())
            continue;
        window->move(x, mdi_->viewport()->height() - window->height());
        // Each icon starts where the one before it ends: widths of 160 and 160 put them at 0 and
        // 160.
        x += window->width();
    }
}

void CMainFrame::OnExit()
{
    // Passes through closeEvent, so leaving by the menu has the same prompts and the same refusals
    // as closing the window.
    close();
}

}  // namespace zek
