#pragma once
// The frame hub's main window (dialog 102): the counts of registered
// clients and monitors, "Client info" (opens "Info & mapping"), "Hide" and
// "Exit"; the tray icon with "Show" and "Exit"; Help and About in the
// window's context menu (in place of a system menu). Leaving while clients
// or monitors are registered asks message 106 first.
//
// A hub started by activation shows no window and ends kIdleLinger after
// its last client or monitor left, unless one registered meanwhile or
// "Info & mapping" is open (so that commands run one after the other find
// it running); closing that window checks again at once. Hiding goes into the tray only where one exists,
// else the window is minimised.
//
// GUI thread only. The window ends by done(), which emits finished(): the
// program then leaves its event loop.

#include <QDialog>

#include <chrono>

namespace vlk {
class CServerTray;
}

class QLabel;
class QTimer;

namespace framehub {

class CHubCore;
class CInfoMappingDialog;

inline constexpr std::chrono::milliseconds kIdleLinger{3000};

class CHubWindow : public QDialog {
    Q_OBJECT
public:
    CHubWindow(CHubCore& core, bool started_by_activation, QWidget* parent = nullptr);

    // The counts, and the tree of "Info & mapping" while it is open.
    void Refresh();
    // "Hide", and the wish of the hub core when the default mapping left
    // "No server"; only a window that shows is hidden.
    void HideIntoTray();
    // "Show" of the tray, and a copy of the program started by hand: the
    // window restored, in front, with the counts of now.
    void ShowInFront();
    // The last client or monitor left: an activated hub ends after
    // kIdleLinger unless it has registrations again by then.
    void LastRegistrationLeft();

    CInfoMappingDialog* info() const { return info_; }
    vlk::CServerTray* tray() const { return tray_; }

    // Escape and the close box take the way of "Exit".
    void reject() override;

private:
    // Ends now, or after message 106 when registrations remain: clients
    // and monitors count, or clients alone for the tray's "Exit".
    void Exit(bool monitors_count);
    void OpenInfo();
    void InfoClosed();
    void EndWhenActivatedAndEmpty();
    void OpenAbout();

    CHubCore& core_;
    const bool started_by_activation_;
    QLabel* clients_;
    QLabel* monitors_;
    CInfoMappingDialog* info_;  // child of this window, made once
    vlk::CServerTray* tray_;    // child of this window
    QTimer* idle_end_;          // child of this window; runs while an activated hub lingers
};

}  // namespace framehub
