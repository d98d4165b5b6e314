#pragma once
// A connection to one server object ("/Application" at the server's bus
// name), standing in for a dispatch interface: its own bus connection, opened
// on the thread that first uses it, and the proxy of the server object once
// attached. Used by one thread at a time. The calls speak the server's
// layout and throw sdbus::Error when the bus or the server fails; every call
// is bounded by the time-outs of CServerTiming.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framehub/server_kinds.h"
#include "framehub/server_timing.h"
#include "framequeue/frame_block.h"
#include "platform/bus_daemon.h"
#include "platform/unique_fd.h"

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus

namespace framehub {

// The start of the names of errors that a dispatch connection raises itself.
inline constexpr const char* kLocalErrorPrefix = "org.vlk.Framehub.Error.";

struct CMappingEntry {
    std::string destination;
    std::string comm_type;
    std::int32_t request = 0;
    std::int32_t answer = 0;
};

class CLineServerCalls;

class CDispatchConnection {
public:
    CDispatchConnection(std::string bus_name, DispatchLayout layout, const CServerTiming& timing);
    ~CDispatchConnection();
    CDispatchConnection(const CDispatchConnection&) = delete;
    CDispatchConnection& operator=(const CDispatchConnection&) = delete;

    // True while a server object is attached.
    bool Attached() const { return server_ != nullptr; }
    // Attaches the server object at the bus name (it need not run yet),
    // replacing the one attached before.
    void Attach();
    // Drops the server object and the bus connection.
    void Release();

    // Questions to the bus daemon (platform/bus_daemon.h), on this
    // connection's own bus connection. A question the bus cannot answer
    // leaves a line in the journal and answers false: the caller does not
    // connect, and asks again with its next call.
    bool NameHasOwner();
    // Starts the server unless it runs, and waits until it owns its name,
    // within the activation time-out; a start that fails leaves a line in
    // the journal.
    vlk::StartResult Start();
    // True when the bus could start a server of that name.
    bool IsActivatable(const std::string& name);
    // For a connection that asks about every server in one go (the hub's
    // start): the names the bus can start are asked once and kept until
    // Release, one call in place of one per server.
    void KeepActivatableNames() { keep_activatable_ = true; }

    // Calls of the server's layout; the server's BOOL result.
    bool NewClient(std::int32_t id, const std::string& name);
    bool RemClient(std::int32_t id);
    bool SetEventName(std::int32_t id, const std::string& event_name);
    bool AddMapping(std::int32_t id, const CMappingEntry& entry);
    bool RemMapping(std::int32_t id, std::int32_t request, std::int32_t answer);
    bool SendFrame(std::int32_t id, const framequeue::FrameBlock& block);
    // True with a frame when the server had one. A frame that is not in
    // the bus form of a frame block is reported through well_formed = false.
    bool ReceiveFrame(std::int32_t id, framequeue::FrameBlock& out, bool& well_formed);
    // Layout C: the hub's end of a frame pipe (framequeue/frame_pipe.h) for
    // the client id; invalid when the server offers none or refused.
    vlk::UniqueFd OpenFramePipe(std::int32_t id);

private:
    sdbus::IConnection& Bus();
    // Null, with the error, when there is no bus connection.
    vlk::BusDaemon* Daemon(std::string& error);

    const std::string bus_name_;
    const DispatchLayout layout_;
    const CServerTiming timing_;
    std::unique_ptr<sdbus::IConnection> bus_;
    std::unique_ptr<vlk::BusDaemon> daemon_;
    bool keep_activatable_ = false;
    std::optional<std::vector<std::string>> activatable_;  // kept when keep_activatable_
    std::unique_ptr<sdbus::IProxy> server_;
    std::unique_ptr<CLineServerCalls> line_server_;  // layout C, on server_
};

}  // namespace framehub
