#pragma once
// The framehub program around the hub core: the single-instance rule (a
// second copy raises the running copy's window, says so and ends), the main
// bus connection served on the GUI thread, the two automation objects and
// the window interface, the main window when the window part is there
// (hub_view.h), and the start-up and shutdown order. Without the window
// part the hub serves the same; its messages go to stderr, and Raise is
// refused with an error.
//
// A hub started by activation ends kIdleLinger after its last client or
// monitor left, unless one registered meanwhile or "Info & mapping" is
// open (so that commands run one after the other find it running);
// closing that window checks again at once.
//
// Threads: everything here lives on the GUI thread. The core calls the host
// methods on the GUI thread, with the hub lock held, except ShowMessage,
// which may come from any thread; each only posts to the GUI thread, so the
// window never runs inside a core call.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

#include "framehub/hub_host.h"

namespace sdbus {
class IConnection;
}
namespace vlk {
class BusCallerTracker;
class CBusPump;
class CQuitOnSignal;
class CRaiseObject;
class SingleInstanceLock;
class CWindowPart;
}  // namespace vlk

namespace framehub {

class CHubApplicationObject;
class CHubConfigurationObject;
class CHubFramePipeObject;
class CHubCore;
class CHubView;
class CServerNameWatch;

inline constexpr std::chrono::milliseconds kIdleLinger{3000};

class CHubProgram : public QObject, public CHubHost {
    Q_OBJECT
public:
    // windows: the window part, null for none; it outlives the program.
    CHubProgram(bool started_by_activation, const vlk::CWindowPart* windows);
    ~CHubProgram() override;

    // Everything up to the event loop. Nothing when the program runs on
    // (the loop then serves it until the window ends); else the exit status.
    std::optional<int> Start();
    // After the event loop: the hub core withdraws every client and stops
    // every server.
    void Stop();

    CHubView* view() const { return view_.get(); }
    CHubCore* core() const { return core_.get(); }

    void Refresh() override;
    void HideMainWindow() override;
    void LastRegistrationLeft() override;
    void ShowMessage(const std::string& caption, const std::string& text) override;

signals:
    // The main window ended, or an activated hub's last client left: the
    // program leaves its event loop.
    void Ended();

private:
    // Shows a start-up failure (text by number) and gives the exit status.
    int Fail(std::uint32_t text_id);
    // Raise: the window in front; an error reply without one.
    void Raise();
    void EndWhenActivatedAndEmpty();

    const bool started_by_activation_;
    const vlk::CWindowPart* const windows_;
    bool refresh_posted_ = false;
    QTimer idle_end_;  // runs while an activated hub lingers
    std::unique_ptr<vlk::SingleInstanceLock> instance_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<CHubCore> core_;
    std::unique_ptr<vlk::BusCallerTracker> callers_;
    std::unique_ptr<CServerNameWatch> servers_;
    std::unique_ptr<CHubView> view_;  // while the window part is there
    std::unique_ptr<CHubApplicationObject> application_;
    std::unique_ptr<CHubFramePipeObject> frame_pipe_;  // while the fast path is on
    std::unique_ptr<CHubConfigurationObject> configuration_;
    std::unique_ptr<vlk::CRaiseObject> raise_;
    std::unique_ptr<vlk::CBusPump> pump_;
    std::unique_ptr<vlk::CQuitOnSignal> quit_on_signal_;
};

// "/REGSERVER": writes the activation files of both names.
int RegisterServer();
// "/UNREGSERVER": removes them; message 110 when that fails.
int UnregisterServer();

}  // namespace framehub
