#pragma once
// The main frame: menu bar, toolbar "Standard", status line, the workspace
// bar and the MDI area with the open documents. It makes every command's
// action once, routes a chosen command (a menu entry as the toolbar button
// it is the same as) to the active view, its document, the frame, the set
// commands, the handheld's commands and the application, and sets every
// command's enabled and checked state in one pass whenever the active
// child, a document, the connection or the I>> permission changes. The
// frame's own commands are the relay's connection, the I>> permission, the
// bars and the windows. GUI thread only.

#include <QMainWindow>

#include <memory>
#include <span>

#include "commands/command_target.h"

class QLabel;
class QMdiArea;
class QMenu;
class QPoint;
class QToolBar;

namespace zek {

class CCommandCatalogue;
class CDocManager;
class CPalmCommands;
class CRelayLink;
class CSetCommands;
class CWorkspaceBar;
class CZEKApp;

enum class ConnectionState : int { None = 0, Relay = 1, Palm = 2 };

class CMainFrame : public QMainWindow, public CCommandTarget {
    Q_OBJECT
public:
    CMainFrame(CZEKApp& app, CDocManager& documents);
    ~CMainFrame() override;

    // Makes the bars and the workspace bar and restores their last state.
    bool LoadFrame();

    ConnectionState connection_state() const { return connection_state_; }
    void SetConnectionState(ConnectionState state);
    // Relay and handheld exclude each other: neither connects while one is
    // connected or a relay connect is still on its way.
    bool CanConnect() const;
    void SetIGrPermission(bool granted);
    // Asks for the I>> password; grants the permission when it is given.
    bool GrantIGrPermission();
    // A write of the relay's set ended (see CZEKDocParameter::WriteEnded).
    void OnWriteEnded(bool holds_set);

    QMdiArea& mdi_area() const { return *mdi_; }
    CWorkspaceBar& workspace_bar() const { return *workspace_; }
    QToolBar& toolbar() const { return *toolbar_; }
    CSetCommands& sets() const { return *sets_; }
    CRelayLink& relay() const { return *relay_; }
    QAction* Action(CommandId id) const;

    // Runs the command as the user's choice would; false when it is
    // disabled or no target handles it.
    bool Execute(CommandId id);
    void UpdateCommands();

    // Menu 131, for a right click on the bars.
    QMenu* createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The frame's command table.
    static std::span<const CCommandRow<CMainFrame>> Rows();

    std::vector<CCommandTarget*> Route() const;
    void Route(CommandId id);
    void WatchDocument(QObject* document);
    void UpdateTitle();
    void UpdateWindowMenu();
    void UpdateRecentFiles();
    // The context menu of the workspace tree's caret item, at where (global).
    void ShowTreeMenu(const QPoint& where);
    void ReleaseClients();
    void OnConnectFinished(bool connected, std::int32_t hardware_type, const QString& cause);
    void ShowProgress(const QString& step);
    // The status line between operations: "Bereit", or the library that answered.
    QString IdleText() const;
    // What waits for the end of a write that a save prompt started.
    enum class AfterWrite { Nothing, Disconnect, Close };
    void AwaitWrite(AfterWrite after);
    // Runs what waited once the write held and the relay is idle.
    void ContinueAfterWrite();
    void OnRecordsPending(const QString& reason, bool lost);

    // Enable and check rules.
    bool IsIdle() const;
    bool CanDisconnect() const;
    bool IsRelayConnected() const;
    bool HasCaretItem() const;
    bool HasIGrPermission() const;
    bool WorkspaceShown() const;
    bool ToolbarShown() const;
    bool StatusBarShown() const;
    bool HasChildren() const;

    // Handlers.
    void OnConnectRelay();
    void OnDisconnectRelay();
    void OnToggleIGrPermission();
    void OnPrintMarked();
    void OnRecords();
    void OnToggleWorkspace();
    void OnToggleToolbar();
    void OnToggleStatusBar();
    void OnCascade();
    void OnTile();
    void OnArrangeIcons();
    void OnExit();

    CZEKApp& app_;
    CDocManager& documents_;
    QMdiArea* mdi_;
    std::unique_ptr<CCommandCatalogue> commands_;
    CWorkspaceBar* workspace_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* window_menu_ = nullptr;
    CSetCommands* sets_ = nullptr;
    CPalmCommands* palm_ = nullptr;
    QLabel* idle_ = nullptr;
    ConnectionState connection_state_ = ConnectionState::None;
    QString title_;  // the title the frame shows
    // The relay connection; its client exists while connected.
    CRelayLink* relay_;
    AfterWrite after_write_ = AfterWrite::Nothing;
    bool write_done_ = false;  // the awaited write ended with the relay holding the set
};

}  // namespace zek
