#include "relay.h"

#include <optional>

#include "bus.h"
#include "dbus/clients.h"
#include "framehub/server_kinds.h"
#include "rpc_basis/rpc_result.h"
#include "support.h"

namespace zekctl {

using zek::CDeviceClient;
using zek::ReadBlockResult;

namespace {

std::string TestOutcome(const CDeviceClient& device, bool passed)
{
    if (passed)
        return "ok";
    if (!device.HasClient())
        return device.load_error().empty() ? "no CreateRpcZekClient in the library" : device.load_error();
    return rpc::RpcResultSentence(device.last_result());
}

constexpr const char* kLineNotConnected =
    "the serial line is not connected: connect it with 'zekctl line connect DEVICE' (see 'zekctl line ports')";

// The frame hub's default mapping, the server that new clients are mapped
// to; none without a bus or a hub that can be started.
std::optional<std::int32_t> DefaultMapping(sdbus::IConnection& bus)
{
    try {
        return vlkbus::HubConfigClient(bus).GetDefaultMapping();
    } catch (const sdbus::Error&) {
        return std::nullopt;
    }
}

// What the user can do about a connection that failed.
std::string ConnectAdvice(bool all_silent)
{
    std::unique_ptr<sdbus::IConnection> bus;
    try {
        bus = sdbus::createSessionBusConnection();
        if (const auto why = RunsElsewhere(*bus, kHubServer))
            return "; " + *why;
    } catch (const sdbus::Error&) {
        return "; no session bus: is DBUS_SESSION_BUS_ADDRESS set?";
    }
    // A fresh installation maps new clients to no server at all.
    if (NameHasOwner(*bus, kHubServer.bus_name) && DefaultMapping(*bus) == framehub::kNoServerIndex)
        return "; the frame hub maps new clients to no line server (default mapping " +
               std::to_string(framehub::kNoServerIndex) + "): map them to the serial line server with 'zekctl hub "
               "default-mapping " + std::to_string(framehub::kLineServerIndex) + "'";
    if (!all_silent)
        return {};
    if (!SerialLineOpen())
        return std::string("; ") + kLineNotConnected;
    return "; check the relay's cable and power, and the line's rate (zekctl line connect DEVICE --baud N)";
}

// A line that cannot reach a relay, told before the libraries' connection
// tests would wait for an answer: new clients go to the serial line server,
// and it holds no port open.
std::optional<std::string> LineProblem()
{
    try {
        const auto bus = sdbus::createSessionBusConnection();
        if (DefaultMapping(*bus) != framehub::kLineServerIndex || SerialLineOpen())
            return std::nullopt;
    } catch (const sdbus::Error&) {
        return std::nullopt;  // the connection tests say what is wrong
    }
    return kLineNotConnected;
}

}  // namespace

// Meaningful just after a failed call, since it takes failure for granted and would word a success
// code as the reason.
std::string LastFailure(const CDeviceClient& device)
{
    return TestOutcome(device, false);
}

std::unique_ptr<CDeviceClient> ConnectRelay(Output& output)
{
    if (const auto problem = LineProblem()) {
        Fail(output, "cannot reach a relay: " + *problem, kDeviceFailed);
        return nullptr;
    }
    std::string outcomes;
    bool all_silent = true;  // every library's test ended in a time-out
    zek::CConnectObserver observer;
    observer.testing = [&](const CDeviceClient& device) {
        Detail(output, "connecting through " + device.library_file() + " ...");
    };
    observer.tested = [&](const CDeviceClient& device, bool passed) {
        const std::string outcome = TestOutcome(device, passed);
        Detail(output, device.library_file() + ": " + outcome);
        if (!passed) {
            outcomes += (outcomes.empty() ? "" : "; ") + device.library_file() + ": " + outcome;
            all_silent = all_silent && device.HasClient() && device.last_result() == rpc::kRpcTimeout;
        }
    };
    const auto show = [&](const std::string& text) { Note(output, text); };
    auto device = zek::ConnectDevice(show, observer);
    if (!device)
        Fail(output,
             std::string(all_silent ? "no relay answered" : "cannot connect to a relay") + " (" + outcomes + ")" +
                 ConnectAdvice(all_silent),
             kDeviceFailed);
    return device;
}

bool ReadRelayBlock(CDeviceClient& device, vlk::dt_parameter& block, Output& output)
{
    // Read into a local block first, so the caller's block stays as it was on failure.
    vlk::dt_parameter read;
    switch (device.ReadBlock(read)) {
    case ReadBlockResult::Ok:
        block = read;
        return true;
    case ReadBlockResult::ChecksumWrong:
        Fail(output, "checksum wrong: the relay's parameter block does not match its checksum; nothing was written",
             kDeviceFailed);
        return false;
    case ReadBlockResult::NoClient:
    case ReadBlockResult::ReadFailed:
        break;
    }
    Fail(output, "cannot read the relay's parameters: " + LastFailure(device), kDeviceFailed);
    return false;
}

}  // namespace zekctl
