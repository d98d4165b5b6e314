#pragma once
// The serial line server's ports as another process sees them: the list
// the server builds when it starts (the same indexes), and whether a
// running server holds one of them open. For zekctl and the main program,
// which tell a line that is not connected from a relay that does not
// answer. No Qt, no bus: the server is found by its single-instance lock.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace uartgate {

struct ListedPort {
    std::string device;  // the path that is opened
    std::string name;    // the path shown
    bool extra = false;  // from the "ExtraPorts" setting
};

// The machine's serial devices, then the extra ports that are not among
// them: the list, and so the indexes, that the server builds when it starts.
std::vector<ListedPort> ListedPorts();

// Whether the process holds the device open; nullopt when its descriptors
// cannot be read.
std::optional<bool> HoldsOpen(pid_t pid, const std::string& device);

// Whether the process holds one of the listed ports open (also when its
// descriptors cannot be read: then nothing speaks against it).
bool HoldsAListedPort(pid_t pid);

// The index in ListedPorts of the port that the process holds open, if any.
std::optional<std::size_t> HeldPortIndex(pid_t pid);

// The running serial line server's process, by its single-instance lock.
std::optional<pid_t> RunningServer();

}  // namespace uartgate
