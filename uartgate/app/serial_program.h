#pragma once
// The uartgate program around the serial line core: the single-instance
// rule (a second copy raises the running copy's window, says so and ends),
// the bus connection served on the GUI thread, the automation object and
// the window interface, the window when the window part is there
// (serial_view.h), and the start-up and shutdown order. What the automation
// object asks of the program (ZEKCloseApp, ZEKHideApp) goes to the window;
// without the window part the server serves the same, ZEKCloseApp ends it
// all the same, its messages go to stderr and Raise is refused with an
// error.
//
// Threads: everything here lives on the GUI thread; the core's own threads
// reach the window only through its line state watcher, the line opener's
// thread only through what OpenLine posts back to this object.

#include <QObject>

#include <memory>
#include <optional>

#include "uartgate/line_opener.h"
#include "uartgate/ole_auto.h"
#include "uartgate/serial_core.h"
#include "uartgate/serial_texts.h"

namespace sdbus {
class IConnection;
}
namespace vlk {
class CBusPump;
class CQuitOnSignal;
class CRaiseObject;
class SingleInstanceLock;
class CWindowPart;
}  // namespace vlk

namespace uartgate {

class CSerialView;
class CTtyWatch;

class CSerialProgram : public QObject, public CAppControl {
    Q_OBJECT
public:
    // windows: the window part, null for none; it outlives the program. The
    // port list is looked for below roots (tests give trees of their own).
    CSerialProgram(bool started_by_activation, const vlk::CWindowPart* windows, SerialPortRoots roots = {});
    ~CSerialProgram() override;

    // Everything up to the event loop. Nothing when the program runs on;
    // else the exit status.
    std::optional<int> Start();
    // After the event loop: the port closed and its index stored.
    void Stop();

    CSerialView* view() const { return view_.get(); }
    CSerialCore& core() { return core_; }

    // What the automation object asks: ZEKCloseApp (after its reply has
    // gone out) and ZEKHideApp.
    void CloseApp() override;
    void HideApp() override;
    void PortListChanged() override;
    void OpenLine(std::uint16_t baud_rate, std::uint16_t port_index, LineOpened done) override;

signals:
    // The window ended: the program leaves its event loop.
    void Ended();

private:
    // Shows a start-up failure and gives the exit status.
    int Fail(TextId id, const std::string& detail = {});
    // Raise: the window in front; an error reply without one.
    void Raise();

    const bool started_by_activation_;
    const vlk::CWindowPart* const windows_;
    const SerialPortRoots roots_;
    CSerialCore core_;
    std::unique_ptr<CLineOpener> opener_;  // goes before the window and the automation object that use it
    std::unique_ptr<vlk::SingleInstanceLock> instance_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<CSerialView> view_;  // while the window part is there
    std::unique_ptr<COleAuto> automation_;
    std::unique_ptr<vlk::CRaiseObject> raise_;
    std::unique_ptr<vlk::CBusPump> pump_;
    std::unique_ptr<vlk::CQuitOnSignal> quit_on_signal_;
    std::unique_ptr<CTtyWatch> tty_watch_;  // the list follows the system's serial devices
};

// "/REGSERVER": writes the activation file.
int RegisterServer();
// "/UNREGSERVER": removes it.
int UnregisterServer();

}  // namespace uartgate
