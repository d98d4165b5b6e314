/*
 * Turns the hub's calls on one communication server into D-Bus method calls, hiding that the
 * layouts differ in method names and argument order. The session bus connection and the bus daemon
 * helper are made on first use; Attach then builds the proxy that the client, mapping and frame
 * calls need, and Release undoes it all. Questions to the bus daemon (owner, start, activatable
 * names) report a failure to the hub journal and return a plain result, while calls to the server
 * let sdbus::Error through to the caller.
 */
#include "framehub/dispatch_connection.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <utility>

#include "dbus/bus_frame.h"
#include "dbus/uartgate_application_proxy.h"
#include "dbus/uartgate_pipe_proxy.h"
#include "platform/bus_daemon.h"
#include "framehub/hub_journal.h"

namespace framehub {

namespace {

constexpr const char* kServerObjectPath = "/Application";

// A method of layouts A, B and loop-back: by name on the interface that
// bears the server's name.
template <typename... Args>
bool CallByName(sdbus::IProxy& server, const std::string& interface, const char* method,
                const Args&... args)
{
    // A false result is the server's own answer: a time-out, an unknown method or a server that is
    // gone leaves here as sdbus::Error instead.
    bool result = false;
    server.callMethod(method).onInterface(interface).withArguments(args...).storeResultsTo(result);
    return result;
}

}  // namespace

// Layout C: the serial line server's generated interface on the attached proxy.
class CLineServerCalls : public VLK_ZEK_Serial::Application_proxy {
public:
    explicit CLineServerCalls(sdbus::IProxy& proxy) : Application_proxy(proxy) {}
};

namespace {

class CLinePipeCalls : public VLK_ZEK_Serial::FramePipe_proxy {
public:
    explicit CLinePipeCalls(sdbus::IProxy& proxy) : FramePipe_proxy(proxy) {}
};

}  // namespace

CDispatchConnection::CDispatchConnection(std::string bus_name, DispatchLayout layout,
                                         const CServerTiming& timing)
    : bus_name_(std::move(bus_name)), layout_(layout), timing_(timing)
{
}

CDispatchConnection::~CDispatchConnection()
{
    Release();
}

sdbus::IConnection& CDispatchConnection::Bus()
{
    // Made on first use and kept until Release. The time-out is set before anyone can make a call
    // through the connection, so a server that hangs blocks the calling thread for a bounded time
    // (5 s by default).
    if (!bus_) {
        bus_ = sdbus::createSessionBusConnection();
        bus_->setMethodCallTimeout(timing_.call_timeout);
    }
    return *bus_;
}

vlk::BusDaemon* CDispatchConnection::Daemon(std::string& error)
{
    // With no bus to reach, the result is null and error holds the reason. Callers test the
    // pointer and go on to their failure path, so no exception leaves for that cause.
    try {
        if (!daemon_)
            daemon_ = std::make_unique<vlk::BusDaemon>(Bus());
    } catch (const sdbus::Error& failure) {
        error = "no bus connection: " + failure.getMessage();
    }
    return daemon_.get();
}

void CDispatchConnection::Attach()
{
    // The layout C wrapper refers to the old proxy, so it goes before that proxy is replaced.
    // Afterwards line_server_ is set for layout C alone, and the calls below use it as their test
    // for that layout.
    line_server_.reset();
    server_ = sdbus::createProxy(Bus(), bus_name_, kServerObjectPath);
    if (layout_ == DispatchLayout::C)
        line_server_ = std::make_unique<CLineServerCalls>(*server_);
}

void CDispatchConnection::Release()
{
    // Users go before what they use: the wrapper refers to the proxy, and proxy and daemon helper
    // both work on bus_, which therefore goes last. The cached name list is dropped too, so a
    // later IsActivatable asks the bus anew.
    line_server_.reset();
    server_.reset();
    activatable_.reset();
    daemon_.reset();
    bus_.reset();
}

bool CDispatchConnection::NameHasOwner()
{
    std::string error;
    vlk::BusDaemon* daemon = Daemon(error);
    // Three outcomes: owned, not owned, and nullopt when the bus could not be asked. The last is
    // reported and then counts as not owned.
    const std::optional<bool> owned = daemon ? daemon->NameHasOwner(bus_name_, &error) : std::nullopt;
    if (!owned)
        HubJournal().Report("owner " + bus_name_, "cannot ask whether " + bus_name_ + " runs: " + error);
    return owned.value_or(false);
}

vlk::StartResult CDispatchConnection::Start()
{
    std::string error;
    vlk::BusDaemon* daemon = Daemon(error);
    // The daemon helper takes a point in time, not a duration: with the default activation_timeout
    // the deadline is 10 s from now. This limit is separate from the call time-out set in Bus.
    const vlk::StartResult started =
        daemon ? daemon->StartByName(bus_name_, vlk::BusDaemon::Clock::now() + timing_.activation_timeout, &error)
               : vlk::StartResult::Failed;
    if (!vlk::Runs(started))
        HubJournal().Report("start " + bus_name_, bus_name_ + " " + vlk::StartResultText(started) + ": " + error);
    return started;
}

bool CDispatchConnection::IsActivatable(const std::string& name)
{
    // Starts from the cached list, if there is one. A fresh answer is cached only while
    // keep_activatable_ is set, and a failed query never is, so the next call tries again instead
    // of repeating the failure.
    std::optional<std::vector<std::string>> names = activatable_;
    if (!names) {
        std::string error;
        vlk::BusDaemon* daemon = Daemon(error);
        names = daemon ? daemon->ActivatableNames(&error) : std::nullopt;
        if (!names) {
            HubJournal().Report("activatable", "cannot ask which servers the bus starts: " + error);
            return false;
        }
        if (keep_activatable_)
            activatable_ = names;
    }
    return std::find(names->begin(), names->end(), name) != names->end();
}

namespace {

// Uses the same exception type as a failed bus call, so a caller's handler for sdbus::Error covers
// a missing Attach as well; the local prefix in the error name tells the two apart.
[[noreturn]] void ThrowNotAttached()
{
    throw sdbus::Error(std::string(kLocalErrorPrefix) + "NotAttached", "no server object attached");
}

}  // namespace

bool CDispatchConnection::NewClient(std::int32_t id, const std::string& name)
{
    if (!server_)
        ThrowNotAttached();
    if (line_server_)
        return line_server_->ZEKNewClient(id, name);
    return CallByName(*server_, bus_name_, "NewClient", id, name);
}

bool CDispatchConnection::RemClient(std::int32_t id)
{
    if (!server_)
        ThrowNotAttached();
    if (line_server_)
        return line_server_->ZEKRemoveClient(id);
    return CallByName(*server_, bus_name_, "RemClient", id);
}

bool CDispatchConnection::SetEventName(std::int32_t id, const std::string& event_name)
{
    if (!server_)
        ThrowNotAttached();
    if (line_server_)
        return line_server_->ZEKSetEventName(id, event_name);
    return CallByName(*server_, bus_name_, "SetEventName", id, event_name);
}

bool CDispatchConnection::AddMapping(std::int32_t id, const CMappingEntry& e)
{
    if (!server_)
        ThrowNotAttached();
    // The order of arguments is part of each server's interface. Request and answer are both
    // numbers, as are others here, so a swap could compile and yet map the wrong addresses.
    // Layouts C and LoopBack have no place for the communication type, which is dropped.
    switch (layout_) {
    case DispatchLayout::A:
        return CallByName(*server_, bus_name_, "AddMapping", id, e.request, e.answer, e.comm_type, e.destination);
    case DispatchLayout::B:
        return CallByName(*server_, bus_name_, "AddMapping", id, e.destination, e.comm_type, e.request, e.answer);
    case DispatchLayout::C:
        return line_server_->ZEKAddMapping(id, e.destination, e.request, e.answer);
    case DispatchLayout::LoopBack:
        return CallByName(*server_, bus_name_, "AddMapping", id, e.destination, e.request, e.answer);
    case DispatchLayout::None:
        break;
    }
    // Reached for layout None, which has no method to call even when a proxy is attached.
    ThrowNotAttached();
}

bool CDispatchConnection::RemMapping(std::int32_t id, std::int32_t request, std::int32_t answer)
{
    if (!server_)
        ThrowNotAttached();
    if (line_server_)
        return line_server_->ZEKRemMapping(id, request, answer);
    return CallByName(*server_, bus_name_, "RemMapping", id, request, answer);
}

bool CDispatchConnection::SendFrame(std::int32_t id, const framequeue::FrameBlock& block)
{
    if (!server_)
        ThrowNotAttached();
    const vlkbus::BusFrame frame = vlkbus::ToBusFrame(block);
    if (line_server_)
        return line_server_->ZEKSendFrame(id, frame);
    return CallByName(*server_, bus_name_, "SendFrame", id, frame);
}

bool CDispatchConnection::ReceiveFrame(std::int32_t id, framequeue::FrameBlock& out, bool& well_formed)
{
    if (!server_)
        ThrowNotAttached();
    bool received = false;
    vlkbus::BusFrame frame;
    if (line_server_)
        std::tie(received, frame) = line_server_->ZEKReceiveFrame(id);
    else
        server_->callMethod("ReceiveFrame").onInterface(bus_name_).withArguments(id).storeResultsTo(received, frame);
    // Keeps two cases apart for the caller: no frame waiting gives false and false, while a frame
    // that cannot be converted gives a true return with well_formed false. Without a received
    // frame the conversion is skipped and out is not written.
    well_formed = received && vlkbus::FromBusFrame(frame, out);
    return received;
}

vlk::UniqueFd CDispatchConnection::OpenFramePipe(std::int32_t id)
{
    // Only layout C can offer a pipe. An empty descriptor is the answer for every other layout and
    // for each failure below, so the caller needs one test to fall back to the automation calls.
    if (!line_server_)
        return vlk::UniqueFd();
    try {
        auto [opened, pipe] = CLinePipeCalls(*server_).OpenFramePipe(id);
        // release hands the descriptor over to the returned UniqueFd; without it both objects
        // would close the same number.
        if (opened && pipe.get() >= 0)
            return vlk::UniqueFd(pipe.release());
    } catch (const sdbus::Error&) {
        // A server without the frame pipe: its client interface serves.
    }
    return vlk::UniqueFd();
}

}  // namespace framehub
