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
    std::string (*instance_name)();  // the name of its single-instance lock
};
extern const Server kHubServer;
extern const Server kLineServer;

// Null after Fail (kDeviceFailed) when there is no session bus.
std::unique_ptr<sdbus::IConnection> OpenSessionBus(Output& output);

// False also when the bus cannot tell: the call to the server that follows
// then fails and is reported.
bool NameHasOwner(sdbus::IConnection& bus, const std::string& name);
// The process that owns the name, if any (the bus daemon's, platform/bus_daemon.h).
std::optional<pid_t> NameOwnerPid(sdbus::IConnection& bus, const std::string& name);

// Whether the serial line server runs and holds one of its ports open
// (also when its descriptors cannot be read); false without a bus.
bool SerialLineOpen();

// "the frame hub already runs as process N, but not on this session bus
// ..." when the server's single-instance lock is held by another process
// than the owner of its bus name: a copy started here ends at once.
std::optional<std::string> RunsElsewhere(sdbus::IConnection& bus, const Server& server);

// Fails (kDeviceFailed) with a failed call to the server in words.
int BusFailure(Output& output, const Server& server, const sdbus::Error& error);

}  // namespace zekctl
