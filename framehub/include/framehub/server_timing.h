#pragma once
// How long the hub waits for servers. Every call to a server is bounded, so a
// server that hangs delays the hub but cannot stop it for good.

#include <chrono>

namespace framehub {

struct CServerTiming {
    using ms = std::chrono::milliseconds;

    ms call_timeout{5000};  // every method call to a server or to the bus
    // The bus starting a server by name, until the server owns its name. A
    // server is ready then (it serves its objects before it asks for the
    // name), and the bus answers the start only then, so nothing waits
    // beyond that.
    ms activation_timeout{10000};
};

}  // namespace framehub
