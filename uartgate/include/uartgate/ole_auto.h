#pragma once
// The automation object "VLK_ZEK_Serial.Application" at "/Application" on
// the session bus. Every method answers; a refused call is a false result,
// never a D-Bus error. Calls that name a client id are accepted only from
// the process that registered that id, since any program of the user can
// reach the session bus; the clients registered through a connection that
// leaves the bus are removed.
//
// While the fast path is on (framequeue/frame_pipe.h), the frame pipe
// interface "VLK_ZEK_Serial.FramePipe" is served at the same path: the frame
// hub takes its frames through a pipe of its own. Without it, a caller's
// OpenFramePipe is an unknown method and it keeps to the client interface.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <sdbus-c++/sdbus-c++.h>

#include "dbus/bus_frame.h"
#include "dbus/uartgate_application_adaptor.h"
#include "dbus/uartgate_pipe_adaptor.h"
#include "platform/bus_callers.h"
#include "uartgate/frame_pipes.h"
#include "uartgate/serial_core.h"

namespace uartgate {

inline constexpr char kBusName[] = "VLK_ZEK_Serial.Application";
inline constexpr char kObjectPath[] = "/Application";
// What the automation methods ask of the program around them.
class CAppControl {
public:
    // Told on the main thread when an OpenLine has ended.
    using LineOpened = std::function<void(bool opened, const std::string& error)>;

    // Opens the line away from the main thread (CLineOpener) and calls done
    // on the main thread; a request that the program's end overtakes is
    // never answered.
    virtual void OpenLine(std::uint16_t baud_rate, std::uint16_t port_index, LineOpened done) = 0;
    // Ends the program through its normal end: port closed, index stored.
    virtual void CloseApp() = 0;
    virtual void HideApp() = 0;
    // The port list was built anew (the window shows it again).
    virtual void PortListChanged() = 0;

protected:
    ~CAppControl() = default;
};

class COleAuto final : public sdbus::AdaptorInterfaces<VLK_ZEK_Serial::Application_adaptor> {
public:
    // Exports the object on the connection; the bus name is requested after.
    COleAuto(sdbus::IConnection& connection, CSerialCore& core, CAppControl& app);
    ~COleAuto();

private:
    bool ZEKNewClient(const std::int32_t& id, const std::string& name) override;
    bool ZEKRemoveClient(const std::int32_t& id) override;
    bool ZEKSetEventName(const std::int32_t& id, const std::string& event_name) override;
    bool ZEKSendFrame(const std::int32_t& id, const vlkbus::BusFrame& frame) override;
    std::tuple<bool, vlkbus::BusFrame> ZEKReceiveFrame(const std::int32_t& id) override;
    bool ZEKAddMapping(const std::int32_t& id, const std::string& destination, const std::int32_t& request_address,
                       const std::int32_t& answer_address) override;
    bool ZEKRemMapping(const std::int32_t& id, const std::int32_t& request_address,
                       const std::int32_t& answer_address) override;
    void ZEKConnect(sdbus::Result<bool>&& result, std::int16_t baud_rate, std::int16_t port_index) override;
    void ZEKDisconnect() override;
    void ZEKCloseApp() override;
    void ZEKHideApp() override;

    class CFramePipeObject;

    // The caller of the method being served, if the bus tells it.
    std::optional<vlk::BusCaller> Caller();
    std::optional<ClientOwner> CallerPid();
    std::optional<ClientOwner> CallerPidOf(const sdbus::Message* message);

    CSerialCore& core_;
    CAppControl& app_;
    vlk::BusCallerTracker callers_;  // main thread only
    std::unique_ptr<CFramePipes> pipes_;             // with the fast path only
    std::unique_ptr<CFramePipeObject> pipe_object_;  // goes before the pipes
};

}  // namespace uartgate
