/*
 * Brings the hub up in a fixed order, carries the core's calls over to the window and decides when
 * an activated hub ends. Start() takes the instance lock, opens the bus, makes the core, the
 * window and the bus objects, and asks for the bus names last; a fatal failure on the way returns
 * an exit status. The core's host calls are queued to the event loop, where their lambdas look for
 * a window. Ended is emitted when the window ends, or when an activated hub is found empty after
 * its linger time or on the closing of "Info & mapping".
 */
#include "hub_program.h"

#include <QMetaObject>

#include <sdbus-c++/sdbus-c++.h>

#include <unistd.h>

#include <cstdio>

#include "framehub/framehub_texts.h"
#include "framehub/hub_automation.h"
#include "framehub/server_name_watch.h"
#include "framequeue/frame_pipe.h"
#include "hub_view.h"
#include "platform/dbus_activation.h"
#include "platform/single_instance.h"
#include "ui/bus_pump.h"
#include "ui/quit_on_signal.h"
#include "ui/raise_object.h"
#include "ui/window_part.h"

namespace framehub {

namespace {

constexpr const char* kBusNames[] = {kApplicationBusName, kConfigurationBusName};
constexpr std::chrono::seconds kMainCallTimeout{5};

std::string HubName()
{
    return FirstLine(FramehubResources().String(text::kProgId));
}

// Why a second copy ends, for the starter's stderr (the journal of an
// activation): the running copy may serve another session bus, where the
// raise cannot reach it.
void ReportRunningCopy(bool raised)
{
    // With holder 412 and no raise the line reads "framehub: a frame hub already runs as process
    // 412 (not on this session bus)". The temporary string behind c_str() lives until fprintf
    // returns.
    const auto holder = vlk::SingleInstanceLock::Holder(HubInstanceName());
    std::fprintf(stderr, "framehub: a frame hub already runs%s%s\n",
                 holder ? (" as process " + std::to_string(*holder)).c_str() : "",
                 raised ? "" : " (not on this session bus)");
}

// Stops at the first name that fails, so the error tells of that one; a file written before it
// stays.
bool WriteActivationFiles(std::string* error)
{
    const auto program = vlk::CurrentProgramPath();
    for (const char* name : kBusNames) {
        if (!vlk::WriteActivationFile(name, program, error))
            return false;
    }
    return true;
}

void Report(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

int RegisterServer()
{
    std::string error;
    if (WriteActivationFiles(&error))
        return 0;
    Report(error);
    return 1;
}

int UnregisterServer()
{
    bool removed = true;
    // The removal stands left of the &&, so each name is tried even after an earlier one failed.
    for (const char* name : kBusNames)
        removed = vlk::RemoveActivationFile(name) && removed;
    if (removed)
        return 0;
    Report(FramehubResources().String(text::kUnregisterIncomplete));
    return 1;
}

CHubProgram::CHubProgram(bool started_by_activation, const vlk::CWindowPart* windows)
    : started_by_activation_(started_by_activation), windows_(windows)
{
    idle_end_.setSingleShot(true);
    idle_end_.setInterval(kIdleLinger);
    // A new registration does not stop the timer; the counts are read when it fires, and a client
    // that came meanwhile keeps the hub running.
    connect(&idle_end_, &QTimer::timeout, this, [this] {
        if (!view_ || !view_->InfoOpen())
            EndWhenActivatedAndEmpty();
    });
}

// Members go in reverse order of declaration: the pump before the bus objects, these before the
// window, then the core, the connection and at the end the instance lock. It is defined here
// because the header only forward-declares their types.
CHubProgram::~CHubProgram() = default;

int CHubProgram::Fail(std::uint32_t text_id)
{
    const std::string text = FramehubResources().String(text_id);
    // Tests windows_ and not view_, since a start can fail before there is a view.
    if (windows_)
        windows_->ShowFailure(text_id, FramehubResources().String(text::kFrameHub), text);
    else
        Report(text);
    return 1;
}

void CHubProgram::Raise()
{
    if (!view_)
        throw sdbus::Error(vlk::kNoWindowError, "the frame hub runs without a window");
    view_->ShowInFront();
}

void CHubProgram::EndWhenActivatedAndEmpty()
{
    // core_ needs no test: the timer and the window's event both come after Start() has made the
    // core.
    if (started_by_activation_ && core_->ClientCount() == 0 && core_->MonitorCount() == 0)
        emit Ended();
}

std::optional<int> CHubProgram::Start()
{
    std::string error;
    switch (vlk::SingleInstanceLock::Acquire(HubInstanceName(), instance_, &error)) {
    case vlk::SingleInstanceLock::Result::Acquired:
        break;
    case vlk::SingleInstanceLock::Result::AlreadyRunning:
        ReportRunningCopy(vlk::RaiseRunningCopy(kApplicationBusName, kApplicationPath));
        return Fail(text::kAlreadyRunning);
    case vlk::SingleInstanceLock::Result::Error:
        Report(error);
        return 1;
    }

    try {
        connection_ = sdbus::createSessionBusConnection();
        // Calls on this connection would otherwise hold up the GUI thread for longer when a peer
        // does not answer.
        connection_->setMethodCallTimeout(kMainCallTimeout);
    } catch (const sdbus::Error&) {
        return Fail(text::kOleFailed);
    }

    core_ = std::make_unique<CHubCore>(CHubSettings{static_cast<std::int32_t>(getpid()), HubName(), {}}, *this);
    if (!core_->Initialise())
        return Fail(text::kOutOfMemory);
    // A normal start refreshes the registration.
    if (!started_by_activation_ && !WriteActivationFiles(&error))
        Report(error);

    // Made before the bus objects, so that a Raise finds the window already there.
    if (windows_) {
        view_ = windows_->Windows<CHubWindowTable>().make_window(
            *core_, {[this] { emit Ended(); }, [this] { EndWhenActivatedAndEmpty(); }});
    }
    try {
        callers_ = std::make_unique<vlk::BusCallerTracker>(
            *connection_, [this](const std::string& name) { core_->RemoveRegistrationsOf(name); });
        servers_ = std::make_unique<CServerNameWatch>(*connection_, ServerBusNames(),
                                                      [this](const std::string& name) { core_->ServerLeft(name); });
        application_ = std::make_unique<CHubApplicationObject>(*connection_, *core_, *callers_);
        if (framepipe::Enabled())
            frame_pipe_ = std::make_unique<CHubFramePipeObject>(*connection_, *core_, *callers_);
        configuration_ = std::make_unique<CHubConfigurationObject>(*connection_, *core_);
        raise_ = std::make_unique<vlk::CRaiseObject>(*connection_, kApplicationPath, [this] { Raise(); });
        // The names come last: a caller that waits for one of them then finds the objects already
        // in place.
        for (const char* name : kBusNames)
            connection_->requestName(name);
    } catch (const sdbus::Error& failure) {
        Report(failure.getMessage());
        return 1;
    }
    pump_ = std::make_unique<vlk::CBusPump>(*connection_);
    quit_on_signal_ = std::make_unique<vlk::CQuitOnSignal>();
    // Started by activation the window shows as well, and goes at once (into
    // the tray, or minimised without one) when a default mapping is set.
    if (view_)
        view_->ShowAtStart(started_by_activation_ && core_->GetDefaultMapping() != 0);
    return std::nullopt;
}

void CHubProgram::Stop()
{
    // core_ is still null when Start() failed before making it.
    if (core_)
        core_->Shutdown();
}

void CHubProgram::Refresh()
{
    // Many changes in a row make one refresh.
    if (refresh_posted_)
        return;
    refresh_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so that a change during it posts another one. Five
            // changes before the event loop gets here give one refresh.
            refresh_posted_ = false;
            if (view_)
                view_->Refresh();
        },
        Qt::QueuedConnection);
}

void CHubProgram::HideMainWindow()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (view_)
                view_->HideIntoTray();
        },
        Qt::QueuedConnection);
}

void CHubProgram::LastRegistrationLeft()
{
    // Queued, so that the reply to the removal goes out first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // With "Info & mapping" open no timer starts; closing that window makes the check
            // instead. A start while the timer runs begins the full 3000 ms again.
            if (started_by_activation_ && !(view_ && view_->InfoOpen()))
                idle_end_.start();
        },
        Qt::QueuedConnection);
}

void CHubProgram::ShowMessage(const std::string& caption, const std::string& text)
{
    // Caption and text are captured by copy, because the caller's strings may be gone when the
    // lambda runs.
    QMetaObject::invokeMethod(
        this,
        [this, caption, text] {
            if (view_)
                view_->ShowMessage(caption, text);
            else
                Report(caption + ": " + text);
        },
        Qt::QueuedConnection);
}

}  // namespace framehub
