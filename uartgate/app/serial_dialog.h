#pragma once
// The serial line server's window (dialog 102): the port list (each port's
// index and its /dev/serial/by-id name, extra device path or network port
// name), a network port's name with "Add", which lists it, "Connect"
// and "Disconnect", "Hide" and "Exit"; the tray icon with "Show"; About in
// the window's context menu (in place of a system menu).
//
// The buttons follow the line's real state: the core tells every change
// (also one made over D-Bus, or a device that hung up) through its line
// state watcher, and the window reads the state anew on the GUI thread.
// "Connect" and the port list are enabled only while the line is not
// connected and not being connected, "Disconnect" only while it is.
// "Connect" hands the open to the program (a network port may take
// seconds), and its message comes when the open has ended. The user's "Exit" asks message
// 105 while clients are registered; ZEKCloseApp never asks, since a
// question would hold the caller's call. Hiding goes into the tray only
// where one exists, else the window is minimised. A server started by
// activation follows the line with its window: shown while no port is
// connected (the user picks and connects one there), hidden once one is.
//
// It lives in the window part (serial_window_part.cpp) and serves the
// program as its CSerialView.
//
// GUI thread only. The window ends by done(), which emits finished(): the
// program is told (CSerialViewEvents::ended) and leaves its event loop.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "serial_view.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vlk {
class CServerTray;
}

namespace uartgate {

class CSerialCore;

class CVLK_ZEK_SerialDlg : public QDialog, public CSerialView {
    Q_OBJECT
public:
    CVLK_ZEK_SerialDlg(CSerialCore& core, CSerialViewEvents events, QWidget* parent = nullptr);
    ~CVLK_ZEK_SerialDlg() override;

    void ShowAtStart(bool follow_line) override;
    // "Connect" and the port list while not connected, "Disconnect" while
    // connected.
    void UpdateButtonStates();
    void CloseApp() override;
    // Also "Hide".
    void HideIntoTray() override;
    // Also "Show" of the tray, and a copy of the program started by hand.
    void ShowInFront() override;
    // Fills the port list from the core's list, the open or stored port chosen.
    void FillPorts() override;
    // From now on the window shows while the line is not connected and
    // hides (or minimises) whenever it becomes connected.
    void FollowLine();

    vlk::CServerTray* tray() const { return tray_; }

    // Escape and the close box take the way of "Exit".
    void reject() override;

private:
    void Connect();
    void Connected(bool opened, const std::string& error);
    void Disconnect();
    // "Add": the network port's name is checked, stored in "ExtraPorts"
    // (unless listed already) and chosen in the list.
    void AddNetworkPort();
    // "Exit": message 105 first while clients are registered.
    void Exit();
    void End();
    void OpenAbout();

    CSerialCore& core_;
    const CSerialViewEvents events_;
    bool connecting_ = false;  // an open is under way
    QComboBox* ports_;
    QLineEdit* network_port_;
    QPushButton* connect_;
    QPushButton* disconnect_;
    vlk::CServerTray* tray_;  // child of this window
    bool follow_line_ = false;
    std::optional<bool> shown_for_;  // the line state the window last followed
};

}  // namespace uartgate
