#pragma once
// Who made an automation call: the calling process and the bus connection it
// used. Client and monitor ids belong to the process that registered them.

#include <sys/types.h>

#include <string>

namespace framehub {

struct Caller {
    pid_t pid = -1;
    std::string bus_name;  // the unique name of the calling connection (":1.42")
};

}  // namespace framehub
