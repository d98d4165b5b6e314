#pragma once
// The serial line server's ports as another process sees them: whether a
// running server holds one of its listed ports (ListPorts, the same
// indexes) open. For zekctl and the main program, which tell a line that
// is not connected from a relay that does not answer. No Qt, no bus: the
// server is found by its single-instance lock.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace uartgate {

// Whether the process holds the device open; nullopt when its descriptors
// cannot be read.
std::optional<bool> HoldsOpen(pid_t pid, const std::string& device);

// Whether the process holds one of the listed ports open (also when its
// descriptors cannot be read: then nothing speaks against it).
bool HoldsAListedPort(pid_t pid);

// The index in ListPorts of the port that the process holds open, if any.
std::optional<std::size_t> HeldPortIndex(pid_t pid);

// The running serial line server's process, by its single-instance lock.
std::optional<pid_t> RunningServer();

}  // namespace uartgate
