/*
 * Starts and stops the server around the core, and passes requests between the bus, the window and
 * the line opener. Start works in a fixed order: instance lock, bus connection, stored port index,
 * window, automation object, bus name, and last the pump and the device watch. A failure on the
 * way returns an exit status instead of running on. An open asked for by the window goes through
 * OpenLine to the opener's thread and comes back as a call queued on this object. Ended is the
 * signal to leave the event loop, after which Stop closes the port and stores its index.
 */
#include "serial_program.h"

#include <QMetaObject>

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>

#include "platform/dbus_activation.h"
#include "platform/single_instance.h"
#include "serial_view.h"
#include "tty_watch.h"
#include "uartgate/serial_texts.h"
#include "ui/bus_pump.h"
#include "ui/quit_on_signal.h"
#include "ui/raise_object.h"
#include "ui/window_part.h"

namespace uartgate {

namespace {

void Report(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Why a second copy ends, for the starter's stderr (the journal of an
// activation): the running copy may serve another session bus.
void ReportRunningCopy(bool raised)
{
    const auto holder = vlk::SingleInstanceLock::Holder(InstanceName());
    std::fprintf(stderr, "uartgate: a serial line server already runs%s%s\n",
                 holder ? (" as process " + std::to_string(*holder)).c_str() : "",
                 raised ? "" : " (not on this session bus)");
}

}  // namespace

int RegisterServer()
{
    std::string error;
    if (vlk::WriteActivationFile(kBusName, vlk::CurrentProgramPath(), &error))
        return 0;
    Report(error);
    return 1;
}

int UnregisterServer()
{
    std::string error;
    if (vlk::RemoveActivationFile(kBusName, &error))
        return 0;
    Report(error);
    return 1;
}

// roots_ is copied before roots is moved into core_. This holds because members are initialised in
// the order the class declares them, so roots_ must stay ahead of core_ there.
CSerialProgram::CSerialProgram(bool started_by_activation, const vlk::CWindowPart* windows, SerialPortRoots roots)
    : started_by_activation_(started_by_activation),
      windows_(windows),
      roots_(roots),
      core_(std::move(roots)),
      opener_(std::make_unique<CLineOpener>(core_))
{
}

// Defaulted here and not in the header, where the types behind several unique_ptr members are only
// declared; deleting them needs the full types.
CSerialProgram::~CSerialProgram() = default;

int CSerialProgram::Fail(TextId id, const std::string& detail)
{
    const std::string text = Texts().String(id) + (detail.empty() ? "" : "\n" + detail);
    if (windows_)
        windows_->ShowFailure(id, Texts().Dialog(kDialogMain, 0), text);
    else
        Report(text);
    return 1;
}

void CSerialProgram::Raise()
{
    if (!view_)
        throw sdbus::Error(vlk::kNoWindowError, "the serial line server runs without a window");
    view_->ShowInFront();
}

std::optional<int> CSerialProgram::Start()
{
    core_.BuildPortList();
    std::string error;
    // The lock comes before anything shared is changed, so a second copy ends without renewing the
    // activation file or asking for the bus name.
    switch (vlk::SingleInstanceLock::Acquire(InstanceName(), instance_, &error)) {
    case vlk::SingleInstanceLock::Result::Acquired:
        break;
    case vlk::SingleInstanceLock::Result::AlreadyRunning:
        ReportRunningCopy(vlk::RaiseRunningCopy(kBusName, kObjectPath));
        return Fail(kTextAlreadyRunning);
    case vlk::SingleInstanceLock::Result::Error:
        Report(error);
        return 1;
    }

    try {
        connection_ = sdbus::createSessionBusConnection();
    } catch (const sdbus::Error& e) {
        return Fail(kTextBusFailed, e.getMessage());
    }
    // A normal start refreshes the registration.
    if (!started_by_activation_ && !vlk::WriteActivationFile(kBusName, vlk::CurrentProgramPath(), &error))
        Report(error);
    // Must precede the window: its constructor fills the port list and chooses the row from this
    // index.
    core_.ReadPortIndex();

    if (windows_) {
        view_ = windows_->Windows<CSerialWindowTable>().make_window(
            core_, {[this](std::uint16_t baud_rate, std::uint16_t port_index,
                           LineOpened done) { OpenLine(baud_rate, port_index, std::move(done)); },
                    [this] { emit Ended(); }});
    }
    try {
        // Both objects are registered before the name is requested, so whoever finds the name on
        // the bus also finds them. A failure of any of the three steps ends the start with status
        // 1.
        automation_ = std::make_unique<COleAuto>(*connection_, core_, *this);
        raise_ = std::make_unique<vlk::CRaiseObject>(*connection_, kObjectPath, [this] { Raise(); });
        connection_->requestName(kBusName);
    } catch (const sdbus::Error& e) {
        Report(e.getMessage());
        return 1;
    }
    pump_ = std::make_unique<vlk::CBusPump>(*connection_);
    quit_on_signal_ = std::make_unique<vlk::CQuitOnSignal>();
    // The core's list is rebuilt first, since the window's FillPorts only copies what the core
    // holds.
    tty_watch_ = std::make_unique<CTtyWatch>(roots_, [this] {
        core_.BuildPortList();
        PortListChanged();
    });
    // Started by activation, the window is where the user connects a port.
    if (view_)
        view_->ShowAtStart(started_by_activation_);
    return std::nullopt;
}

void CSerialProgram::Stop()
{
    // The window's End or CloseApp may have closed the port already. It is closed here too for
    // exits that pass through neither, such as a signal.
    core_.ClosePort();
    core_.WritePortIndex();
    try {
        if (connection_)
            connection_->releaseName(kBusName);
    } catch (const sdbus::Error&) {
        // The bus may be gone already; the name goes with the connection.
    }
}

void CSerialProgram::CloseApp()
{
    // After the reply to the call has gone out.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // With a window, its End closes the port and its finished() leads to Ended. Without
            // one, the same two steps are done here.
            if (view_) {
                view_->CloseApp();
                return;
            }
            core_.ClosePort();
            emit Ended();
        },
        Qt::QueuedConnection);
}

void CSerialProgram::HideApp()
{
    if (view_)
        view_->HideIntoTray();
}

void CSerialProgram::PortListChanged()
{
    if (view_)
        view_->FillPorts();
}

void CSerialProgram::OpenLine(std::uint16_t baud_rate, std::uint16_t port_index, LineOpened done)
{
    // The opener's thread ends before this object goes (it is a member), so
    // the news always finds it; once the event loop has ended it is dropped.
    opener_->Open(baud_rate, port_index, [this, done = std::move(done)](bool opened, const std::string& error) {
        // The callback runs on the opener's thread. The error text is captured by value, as the
        // reference need not outlive that call, and done then runs on the GUI thread.
        QMetaObject::invokeMethod(this, [done, opened, error] { done(opened, error); }, Qt::QueuedConnection);
    });
}

}  // namespace uartgate
