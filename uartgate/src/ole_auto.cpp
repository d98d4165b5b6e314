/*
 * Offers the serial core to other processes over D-Bus. Each client call is first traced to the
 * process that sent it, and the core accepts it only for clients which that process registered; an
 * unknown caller gets false. Opening the line is answered later from a callback, while the other
 * calls reply on return. If frame pipes are enabled, a second adaptor on the same object path
 * hands them out and uses this object to identify its callers.
 */
#include "uartgate/ole_auto.h"

#include <fcntl.h>

#include "dbus/fd_reserve.h"
#include "framequeue/frame_pipe.h"

namespace uartgate {

class COleAuto::CFramePipeObject final : public sdbus::AdaptorInterfaces<VLK_ZEK_Serial::FramePipe_adaptor> {
public:
    CFramePipeObject(sdbus::IConnection& connection, COleAuto& owner)
        : AdaptorInterfaces(connection, kObjectPath), owner_(owner)
    {
        registerAdaptor();
    }
    ~CFramePipeObject() { unregisterAdaptor(); }

private:
    std::tuple<bool, sdbus::UnixFd> OpenFramePipe(const std::int32_t& id) override
    {
        reserve_.Refill();
        const auto caller = owner_.CallerPidOf(getObject().getCurrentlyProcessedMessage());
        vlk::UniqueFd far = caller ? owner_.pipes_->Open(id, *caller) : vlk::UniqueFd();
        if (far.get() < 0) {
            // The reply has a descriptor field even on failure, so the reserve supplies one to go
            // with the false.
            sdbus::UnixFd none = reserve_.Null();
            reserve_.MakeRoom(1);
            return {false, std::move(none)};
        }
        reserve_.MakeRoom(1);
        // The reply takes the descriptor over and closes it once sent.
        return {true, sdbus::UnixFd(far.release(), sdbus::adopt_fd)};
    }

    // Must outlive this object, which is why the destructor of COleAuto drops the pipe object
    // first.
    COleAuto& owner_;
    vlkbus::CFdReserve reserve_{1};  // for the replies when every other descriptor is taken
};

COleAuto::COleAuto(sdbus::IConnection& connection, CSerialCore& core, CAppControl& app)
    : AdaptorInterfaces(connection, kObjectPath),
      core_(core),
      app_(app),
      callers_(connection, [&core](const std::string& gone) { core.RemoveClientsOf(gone); })
{
    registerAdaptor();
    if (framepipe::Enabled()) {
        // Made before the pipe object, because OpenFramePipe uses pipes_ without checking it.
        pipes_ = std::make_unique<CFramePipes>(core_);
        pipe_object_ = std::make_unique<CFramePipeObject>(connection, *this);
    }
}

COleAuto::~COleAuto()
{
    // Reverse order of creation: once the pipe object is gone, no call can reach pipes_.
    pipe_object_.reset();
    pipes_.reset();
    unregisterAdaptor();
}

std::optional<vlk::BusCaller> COleAuto::Caller()
{
    const sdbus::Message* message = getObject().getCurrentlyProcessedMessage();
    // Outside a bus call there is no message and so no caller; the methods then refuse.
    if (message == nullptr)
        return std::nullopt;
    return callers_.CallerOf(*message);
}

std::optional<ClientOwner> COleAuto::CallerPid()
{
    const auto caller = Caller();
    return caller ? std::optional<ClientOwner>(caller->pid) : std::nullopt;
}

// For the pipe object, whose calls arrive as messages of its own and not of this object.
std::optional<ClientOwner> COleAuto::CallerPidOf(const sdbus::Message* message)
{
    if (message == nullptr)
        return std::nullopt;
    const auto caller = callers_.CallerOf(*message);
    return caller ? std::optional<ClientOwner>(caller->pid) : std::nullopt;
}

bool COleAuto::ZEKNewClient(const std::int32_t& id, const std::string& name)
{
    const auto caller = Caller();
    // The process id decides who may use the client later. The bus name lets the core remove the
    // client when that connection goes away.
    return caller && core_.NewClient(id, name, caller->pid, caller->bus_name);
}

bool COleAuto::ZEKRemoveClient(const std::int32_t& id)
{
    const auto caller = CallerPid();
    return caller && core_.RemoveClient(id, *caller);
}

bool COleAuto::ZEKSetEventName(const std::int32_t& id, const std::string& event_name)
{
    const auto caller = CallerPid();
    return caller && core_.SetEventName(id, event_name, *caller);
}

bool COleAuto::ZEKSendFrame(const std::int32_t& id, const vlkbus::BusFrame& frame)
{
    const auto caller = CallerPid();
    // Gives nothing for a frame that cannot be converted, and the call then returns false.
    const auto block = vlkbus::FrameFromBus(frame);
    return caller && block && core_.SendFrame(id, *block, *caller);
}

std::tuple<bool, vlkbus::BusFrame> COleAuto::ZEKReceiveFrame(const std::int32_t& id)
{
    const auto caller = CallerPid();
    framequeue::FrameBlock block;
    // An empty queue gives false too, so a caller cannot tell it from an unknown id. The reply
    // still needs a frame, hence the filler.
    if (!caller || !core_.ReceiveFrame(id, block, *caller))
        return {false, vlkbus::NoBusFrame()};
    return {true, vlkbus::ToBusFrame(block)};
}

bool COleAuto::ZEKAddMapping(const std::int32_t& id, const std::string& /*destination: not used*/,
                             const std::int32_t& request_address, const std::int32_t& answer_address)
{
    const auto caller = CallerPid();
    return caller && core_.AddMapping(id, request_address, answer_address, *caller);
}

bool COleAuto::ZEKRemMapping(const std::int32_t& id, const std::int32_t& request_address,
                             const std::int32_t& answer_address)
{
    const auto caller = CallerPid();
    return caller && core_.RemMapping(id, request_address, answer_address, *caller);
}

void COleAuto::ZEKConnect(sdbus::Result<bool>&& result, std::int16_t baud_rate, std::int16_t port_index)
{
    // A port added to "ExtraPorts" since the list was built: list it first.
    if (port_index < 0 || static_cast<std::size_t>(port_index) >= core_.PortList().size()) {
        // The list is rebuilt before the open, so that an index just added is found. A negative
        // index also leads here.
        core_.BuildPortList();
        app_.PortListChanged();
    }
    // The reply goes out when the line is open or has failed (the message is
    // not shown); the bus is served meanwhile.
    auto reply = std::make_shared<sdbus::Result<bool>>(std::move(result));
    // The bus type is signed, so 38400 baud arrives as -27136; the cast to 16 bits unsigned
    // restores it. The reply object can only be moved, so the callback holds it through a shared
    // pointer and can itself be copied.
    app_.OpenLine(static_cast<std::uint16_t>(baud_rate), static_cast<std::uint16_t>(port_index),
                  [reply](bool opened, const std::string& /*error: not shown*/) { reply->returnResults(opened); });
}

void COleAuto::ZEKDisconnect()
{
    core_.ClosePort();
}

void COleAuto::ZEKCloseApp()
{
    app_.CloseApp();
}

void COleAuto::ZEKHideApp()
{
    app_.HideApp();
}

}  // namespace uartgate
