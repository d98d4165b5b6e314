#pragma once
// How long the hub waits for servers. Every call to a server is bounded, so a
// server that hangs delays the hub but cannot stop it for good.

#include <chrono>

namespace framehub {

struct CServerTiming {
    using ms = std::chrono::milliseconds;

    // Looking for the server's name after asking the bus to start it. A
    // server is ready once it owns its name (it serves its objects before
    // it asks for the name), so nothing waits beyond that.
    ms poll_interval{100};
    int poll_attempts = 30;

    // The same for the loop-back server.
    ms loop_back_poll_interval{200};
    int loop_back_poll_attempts = 100;

    ms call_timeout{5000};         // every method call to a server or to the bus
    ms activation_timeout{10000};  // the bus starting a server by name
};

}  // namespace framehub
