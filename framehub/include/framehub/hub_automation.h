#pragma once
// The hub's two automation objects on D-Bus: "VLK_Framehub.Application" at
// "/Application" (clients and monitors) and "VLK_Framehub.configuration" at
// "/configuration" (the default mapping). Both forward to the hub core on
// the thread that serves the connection. A refused call answers false,
// never with a D-Bus error.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "dbus/bus_frame.h"
#include "dbus/framehub_application_adaptor.h"
#include "dbus/framehub_configuration_adaptor.h"
#include "dbus/framehub_info_adaptor.h"
#include "dbus/fd_reserve.h"
#include "dbus/framehub_pipe_adaptor.h"
#include "framequeue/pipe_reader.h"
#include "platform/bus_callers.h"
#include "framehub/hub_core.h"

namespace framehub {

inline constexpr const char* kApplicationBusName = "VLK_Framehub.Application";
inline constexpr const char* kApplicationPath = "/Application";
inline constexpr const char* kConfigurationBusName = "VLK_Framehub.configuration";
inline constexpr const char* kConfigurationPath = "/configuration";

class CHubApplicationObject final : public sdbus::AdaptorInterfaces<VLK_Framehub::Application_adaptor> {
public:
    using Frame = vlkbus::BusFrame;

    // Exports the object on the connection; names are requested separately.
    CHubApplicationObject(sdbus::IConnection& connection, CHubCore& core, vlk::BusCallerTracker& callers);
    ~CHubApplicationObject();

private:
    std::optional<Caller> CurrentCaller();
    // Runs a core method for the current caller; false when it is unknown.
    template <typename Method, typename... Args>
    bool ForCaller(Method method, Args&&... args);
    std::tuple<bool, Frame> Received(bool received, const framequeue::FrameBlock& block);

    bool CDNewClient(const std::int32_t& id, const std::string& name) override;
    bool CDRemClient(const std::int32_t& id) override;
    bool CDAddMapping(const std::int32_t& id, const std::int32_t& request_address, const std::int32_t& answer_address,
                      const std::string& destination, const std::string& comm_type) override;
    bool CDRemMapping(const std::int32_t& id, const std::int32_t& request_address,
                      const std::int32_t& answer_address) override;
    bool CDSetEventName(const std::int32_t& id, const std::string& event_name) override;
    bool CDSendFrame(const std::int32_t& id, const Frame& frame) override;
    std::tuple<bool, Frame> CDReceiveFrame(const std::int32_t& id) override;
    bool MonitorNewClient(const std::int32_t& id, const std::string& name) override;
    bool MonitorRemClient(const std::int32_t& id) override;
    bool MonitorStartMonitoring(const std::int32_t& id, const std::int32_t& address1,
                                const std::int32_t& address2) override;
    bool MonitorStop(const std::int32_t& id) override;
    bool MonitorSetEventName(const std::int32_t& id, const std::string& event_name) override;
    std::tuple<bool, Frame> MonitorReceiveFrame(const std::int32_t& id) override;

    CHubCore& core_;
    vlk::BusCallerTracker& callers_;
};

// "VLK_Framehub.FramePipe" at "/Application", beside the client interface;
// the program serves it only while the fast path is on
// (framequeue/frame_pipe.h). Its reader thread takes the clients' requests
// (framequeue/pipe_reader.h) and hands them to the core, which takes the hub
// lock; the object goes on the main thread without the hub lock.
class CHubFramePipeObject final : public sdbus::AdaptorInterfaces<VLK_Framehub::FramePipe_adaptor> {
public:
    CHubFramePipeObject(sdbus::IConnection& connection, CHubCore& core, vlk::BusCallerTracker& callers);
    ~CHubFramePipeObject();

private:
    std::tuple<bool, sdbus::UnixFd, sdbus::UnixFd> CDOpenFramePipe(const std::int32_t& id) override;

    CHubCore& core_;
    vlk::BusCallerTracker& callers_;
    framepipe::PipeReader requests_;
    vlkbus::CFdReserve reserve_;  // for the replies when every other descriptor is taken
};

class CHubConfigurationObject final
    : public sdbus::AdaptorInterfaces<VLK_Framehub::configuration_adaptor, VLK_Framehub::Info_adaptor> {
public:
    CHubConfigurationObject(sdbus::IConnection& connection, CHubCore& core);
    ~CHubConfigurationObject();

private:
    bool SetDefaultMapping(const std::int16_t& server_index) override;
    std::int16_t GetDefaultMapping() override;
    bool SetChangeableMapping(const std::int16_t& flag) override;
    std::vector<sdbus::Struct<std::int32_t, std::string, std::int32_t,
                              std::vector<sdbus::Struct<std::int32_t, std::int32_t, std::string, std::string>>>>
    ListClients() override;

    CHubCore& core_;
};

}  // namespace framehub
