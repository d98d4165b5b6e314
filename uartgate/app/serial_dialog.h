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
// where one exists, else the window is minimised.
//
// GUI thread only. The window ends by done(), which emits finished().

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vlk {
class CServerTray;
}

namespace uartgate {

class CSerialCore;

class CVLK_ZEK_SerialDlg : public QDialog {
    Q_OBJECT
public:
    // Opens the line away from the GUI thread and calls the callback on it
    // when the open has ended (CSerialProgram::OpenLine).
    using LineOpener = std::function<void(std::uint16_t baud_rate, std::uint16_t port_index,
                                          std::function<void(bool opened, const std::string& error)> done)>;

    CVLK_ZEK_SerialDlg(CSerialCore& core, LineOpener open_line, QWidget* parent = nullptr);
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
    const LineOpener open_line_;
    bool connecting_ = false;  // an open is under way
    QComboBox* ports_;
    QLineEdit* network_port_;
    QPushButton* connect_;
    QPushButton* disconnect_;
    vlk::CServerTray* tray_;  // child of this window
};

}  // namespace uartgate
