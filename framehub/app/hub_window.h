#pragma once
// The frame hub's main window (dialog 102): the counts of registered
// clients and monitors, "Client info" (opens "Info & mapping"), "Hide" and
// "Exit"; the tray icon with "Show" and "Exit"; Help and About in the
// window's context menu (in place of a system menu). Leaving while clients
// or monitors are registered asks message 106 first.
//
// It lives in the window part (hub_window_part.cpp) and serves the program
// as its CHubView; an activated hub's end after its last client is the
// program's, which asks InfoOpen() and hears when "Info & mapping" closes.
// Hiding goes into the tray only where one exists, else the window is
// minimised.
//
// GUI thread only. The window ends by done(), which emits finished(): the
// program is told (CHubViewEvents::ended) and leaves its event loop.

#include <QDialog>

#include "hub_view.h"

namespace vlk {
class CServerTray;
}

class QLabel;

namespace framehub {

class CHubCore;
class CInfoMappingDialog;

class CHubWindow : public QDialog, public CHubView {
    Q_OBJECT
public:
    CHubWindow(CHubCore& core, CHubViewEvents events, QWidget* parent = nullptr);

    void ShowAtStart(bool hide_at_once) override;
    void Refresh() override;
    // Also the wish of the hub core when the default mapping left "No server".
    void HideIntoTray() override;
    // Also "Show" of the tray, and a copy of the program started by hand.
    void ShowInFront() override;
    bool InfoOpen() const override;
    void ShowMessage(const std::string& caption, const std::string& text) override;

    CInfoMappingDialog* info() const { return info_; }
    vlk::CServerTray* tray() const { return tray_; }

    // Escape and the close box take the way of "Exit".
    void reject() override;

private:
    // Ends now, or after message 106 when registrations remain: clients
    // and monitors count, or clients alone for the tray's "Exit".
    void Exit(bool monitors_count);
    void OpenInfo();
    void OpenAbout();

    CHubCore& core_;
    const CHubViewEvents events_;
    QLabel* clients_;
    QLabel* monitors_;
    CInfoMappingDialog* info_;  // child of this window, made once
    vlk::CServerTray* tray_;    // child of this window
};

}  // namespace framehub
