#pragma once
// The session bus for the commands that call the frame hub and the serial
// line server directly, and their failures in words.

#include <sdbus-c++/sdbus-c++.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "commands.h"

namespace zekctl {

// A server as the messages name it.
struct Server {
    const char* bus_name;
    const char* title;    // "the frame hub"
    const char* program;  // "framehub", for "framehub /REGSERVER"
};
extern const Server kHubServer;
extern const Server kLineServer;

// Null after Fail (kDeviceFailed) when there is no session bus.
std::unique_ptr<sdbus::IConnection> OpenSessionBus(Output& output);

bool NameHasOwner(sdbus::IConnection& bus, const std::string& name);
// The process that owns the name, if any.
std::optional<pid_t> NameOwnerPid(sdbus::IConnection& bus, const std::string& name);

// Fails (kDeviceFailed) with a failed call to the server in words.
int BusFailure(Output& output, const Server& server, const sdbus::Error& error);

}  // namespace zekctl
