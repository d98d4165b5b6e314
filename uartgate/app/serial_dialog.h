#pragma once
// The serial line server's window (dialog 102): the port list (each port's
// index and its /dev/serial/by-id name or extra device path), "Connect"
// and "Disconnect", "Hide" and "Exit"; the tray icon with "Show"; About in
// the window's context menu (in place of a system menu).
//
// The buttons follow the line's real state: the core tells every change
// (also one made over D-Bus, or a device that hung up) through its line
// state watcher, and the window reads the state anew on the GUI thread.
// "Connect" and the port list are enabled only while the line is not
// connected, "Disconnect" only while it is. The user's "Exit" asks message
// 105 while clients are registered; ZEKCloseApp never asks, since a
// question would hold the caller's call. Hiding goes into the tray only
// where one exists, else the window is minimised. A server started by
// activation follows the line with its window: shown while no port is
// connected (the user picks and connects one there), hidden once one is.
//
// GUI thread only. The window ends by done(), which emits finished().

#include <QDialog>

#include <optional>

class QComboBox;
class QPushButton;

namespace vlk {
class CServerTray;
}

namespace uartgate {

class CSerialCore;

class CVLK_ZEK_SerialDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVLK_ZEK_SerialDlg(CSerialCore& core, QWidget* parent = nullptr);
    ~CVLK_ZEK_SerialDlg() override;

    // "Connect" and the port list while not connected, "Disconnect" while
    // connected.
    void UpdateButtonStates();
    // ZEKCloseApp: closes the port and ends, without a question.
    void CloseApp();
    // "Hide" and ZEKHideApp; only a window that shows is hidden.
    void HideIntoTray();
    // "Show" of the tray, and a copy of the program started by hand.
    void ShowInFront();
    // Fills the port list from the core's list, the open or stored port chosen.
    void FillPorts();
    // From now on the window shows while the line is not connected and
    // hides (or minimises) whenever it becomes connected.
    void FollowLine();

    vlk::CServerTray* tray() const { return tray_; }

    // Escape and the close box take the way of "Exit".
    void reject() override;

private:
    void Connect();
    void Disconnect();
    // "Exit": message 105 first while clients are registered.
    void Exit();
    void End();
    void OpenAbout();

    CSerialCore& core_;
    QComboBox* ports_;
    QPushButton* connect_;
    QPushButton* disconnect_;
    vlk::CServerTray* tray_;  // child of this window
    bool follow_line_ = false;
    std::optional<bool> shown_for_;  // the line state the window last followed
};

}  // namespace uartgate
