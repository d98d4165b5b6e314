#include "framehub/hub_automation.h"

#include <fcntl.h>

#include "framequeue/frame_pipe.h"

namespace framehub {

CHubApplicationObject::CHubApplicationObject(sdbus::IConnection& connection, CHubCore& core,
                                             vlk::BusCallerTracker& callers)
    : AdaptorInterfaces(connection, kApplicationPath), core_(core), callers_(callers)
{
    // Comes last because calls may arrive from here on, and they use core_ and callers_.
    registerAdaptor();
}

CHubApplicationObject::~CHubApplicationObject()
{
    // Taken off the bus while the members still exist, so that no call finds a half-destroyed
    // object.
    unregisterAdaptor();
}

// Works only while a bus call is being handled. Outside one there is no message, and the result is
// empty.
std::optional<Caller> CHubApplicationObject::CurrentCaller()
{
    const sdbus::Message* message = getObject().getCurrentlyProcessedMessage();
    if (!message)
        return std::nullopt;
    return callers_.CallerOf(*message);
}

namespace {

// A call that fails inside (no thread, no memory) is refused like any other.
template <typename Call>
auto Refusing(Call&& call, decltype(call()) refused)
{
    // Catches std::exception and what derives from it, which includes sdbus::Error. The refused
    // value is converted to the call's own return type, so both ways out look alike to the sender.
    try {
        return call();
    } catch (const std::exception&) {
        return refused;
    }
}

}  // namespace

// Calls a CHubCore method with the sender put in front of the given arguments. If the sender
// cannot be determined, the && stops before the core is touched and the result is false.
// References are forwarded as such, so a FrameBlock passed in is filled in place.
template <typename Method, typename... Args>
bool CHubApplicationObject::ForCaller(Method method, Args&&... args)
{
    return Refusing(
        [&] {
            const auto caller = CurrentCaller();
            return caller && (core_.*method)(*caller, std::forward<Args>(args)...);
        },
        false);
}

std::tuple<bool, CHubApplicationObject::Frame> CHubApplicationObject::Received(bool received,
                                                                               const framequeue::FrameBlock& block)
{
    if (!received)
        return {false, vlkbus::NoBusFrame()};
    return {true, vlkbus::ToBusFrame(block)};
}

bool CHubApplicationObject::CDNewClient(const std::int32_t& id, const std::string& name)
{
    return ForCaller(&CHubCore::CDNewClient, id, name);
}

bool CHubApplicationObject::CDRemClient(const std::int32_t& id)
{
    return ForCaller(&CHubCore::CDRemClient, id);
}

bool CHubApplicationObject::CDAddMapping(const std::int32_t& id, const std::int32_t& request_address,
                                         const std::int32_t& answer_address, const std::string& destination,
                                         const std::string& comm_type)
{
    // The order must match CHubCore::CDAddMapping. The two addresses share a type, as do the two
    // strings, so a swap would compile unnoticed.
    return ForCaller(&CHubCore::CDAddMapping, id, request_address, answer_address, destination, comm_type);
}

bool CHubApplicationObject::CDRemMapping(const std::int32_t& id, const std::int32_t& request_address,
                                         const std::int32_t& answer_address)
{
    return ForCaller(&CHubCore::CDRemMapping, id, request_address, answer_address);
}

bool CHubApplicationObject::CDSetEventName(const std::int32_t& id, const std::string& event_name)
{
    return ForCaller(&CHubCore::CDSetEventName, id, event_name);
}

// Does not use ForCaller, which would return before the core had seen the frame.
bool CHubApplicationObject::CDSendFrame(const std::int32_t& id, const Frame& frame)
{
    return Refusing(
        [&] {
            // An unknown caller still offers the frame to the monitors, as
            // an unknown id does.
            const auto caller = CurrentCaller();
            return core_.CDSendFrame(caller.value_or(Caller{}), id, std::get<0>(frame), std::get<1>(frame));
        },
        false);
}

std::tuple<bool, CHubApplicationObject::Frame> CHubApplicationObject::CDReceiveFrame(const std::int32_t& id)
{
    framequeue::FrameBlock block;
    return Received(ForCaller(&CHubCore::CDReceiveFrame, id, block), block);
}

CHubFramePipeObject::CHubFramePipeObject(sdbus::IConnection& connection, CHubCore& core,
                                         vlk::BusCallerTracker& callers)
    : AdaptorInterfaces(connection, kApplicationPath),
      core_(core),
      callers_(callers),
      requests_(
          [this](std::int32_t id, pid_t owner, const framequeue::FrameBlock& block) -> std::optional<std::uint8_t> {
              return core_.SendPipedFrame(Caller{owner, {}}, id, block) ? 1 : 0;
          },
          0),  // a message that is no frame block is refused at once
      reserve_(2)
{
    registerAdaptor();
}

CHubFramePipeObject::~CHubFramePipeObject()
{
    unregisterAdaptor();
}

std::tuple<bool, sdbus::UnixFd, sdbus::UnixFd> CHubFramePipeObject::CDOpenFramePipe(const std::int32_t& id)
{
    reserve_.Refill();
    vlk::UniqueFd answers;
    vlk::UniqueFd requests;
    const sdbus::Message* message = getObject().getCurrentlyProcessedMessage();
    const auto caller = message ? callers_.CallerOf(*message) : std::nullopt;
    if (caller) {
        const auto [near_end, far_end] = framepipe::MakePair();
        requests.reset(far_end);
        if (near_end >= 0) {
            auto end = std::make_shared<const vlk::UniqueFd>(near_end);
            answers = core_.CDOpenFramePipe(*caller, id, end);
            // The client keeps the end; without a reader it is shut at once.
            if (answers.get() >= 0 && !requests_.Add(id, caller->pid, end)) {
                framepipe::Shut(end->get());
                answers.reset();
            }
        }
    }
    if (answers.get() < 0 || requests.get() < 0) {
        sdbus::UnixFd none_for_answers = reserve_.Null();
        sdbus::UnixFd none_for_requests = reserve_.Null();
        reserve_.MakeRoom(2);
        return {false, std::move(none_for_answers), std::move(none_for_requests)};
    }
    reserve_.MakeRoom(2);
    // The reply takes the descriptors over and closes them once sent.
    return {true, sdbus::UnixFd(answers.release(), sdbus::adopt_fd),
            sdbus::UnixFd(requests.release(), sdbus::adopt_fd)};
}

bool CHubApplicationObject::MonitorNewClient(const std::int32_t& id, const std::string& name)
{
    return ForCaller(&CHubCore::MonitorNewClient, id, name);
}

bool CHubApplicationObject::MonitorRemClient(const std::int32_t& id)
{
    return ForCaller(&CHubCore::MonitorRemClient, id);
}

bool CHubApplicationObject::MonitorStartMonitoring(const std::int32_t& id, const std::int32_t& address1,
                                                   const std::int32_t& address2)
{
    return ForCaller(&CHubCore::MonitorStartMonitoring, id, address1, address2);
}

bool CHubApplicationObject::MonitorStop(const std::int32_t& id)
{
    return ForCaller(&CHubCore::MonitorStop, id);
}

bool CHubApplicationObject::MonitorSetEventName(const std::int32_t& id, const std::string& event_name)
{
    return ForCaller(&CHubCore::MonitorSetEventName, id, event_name);
}

std::tuple<bool, CHubApplicationObject::Frame> CHubApplicationObject::MonitorReceiveFrame(const std::int32_t& id)
{
    framequeue::FrameBlock block;
    return Received(ForCaller(&CHubCore::MonitorReceiveFrame, id, block), block);
}

// Needs no caller tracker: the settings belong to the hub as a whole, not to a registration.
CHubConfigurationObject::CHubConfigurationObject(sdbus::IConnection& connection, CHubCore& core)
    : AdaptorInterfaces(connection, kConfigurationPath), core_(core)
{
    registerAdaptor();
}

CHubConfigurationObject::~CHubConfigurationObject()
{
    unregisterAdaptor();
}

// False covers an index that is out of range, a default that could not be stored and an exception
// inside.
bool CHubConfigurationObject::SetDefaultMapping(const std::int16_t& server_index)
{
    return Refusing([&] { return core_.SetDefaultMapping(server_index); }, false);
}

std::int16_t CHubConfigurationObject::GetDefaultMapping()
{
    return core_.GetDefaultMapping();
}

bool CHubConfigurationObject::SetChangeableMapping(const std::int16_t& flag)
{
    return Refusing([&] { return core_.SetChangeableMapping(flag); }, false);
}

std::vector<sdbus::Struct<std::int32_t, std::string, std::int32_t,
                          std::vector<sdbus::Struct<std::int32_t, std::int32_t, std::string, std::string>>>>
CHubConfigurationObject::ListClients()
{
    using Entry = sdbus::Struct<std::int32_t, std::int32_t, std::string, std::string>;
    std::vector<sdbus::Struct<std::int32_t, std::string, std::int32_t, std::vector<Entry>>> list;
    // Clients() returns copies made under the hub lock, so the reply is built without holding it.
    for (const auto& client : core_.Clients()) {
        std::vector<Entry> entries;
        for (const auto& e : client.entries)
            entries.emplace_back(e.request, e.answer, e.destination, e.comm_type);
        // A client attached to no server is listed with server index -1.
        list.emplace_back(client.id, client.name, client.server_index, std::move(entries));
    }
    return list;
}

}  // namespace framehub
