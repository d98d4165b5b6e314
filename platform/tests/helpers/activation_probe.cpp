// Stands in for a server started by D-Bus activation: with -Embedding it
// owns the bus name in $VLK_PROBE_BUS_NAME until the bus goes away;
// without it, it ends at once with status 3.
#include "platform/dbus_activation.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    const char* name = std::getenv("VLK_PROBE_BUS_NAME");
    if (!vlk::StartedByActivation(argc, argv) || !name)
        return 3;
    try {
        auto connection = sdbus::createSessionBusConnection();
        connection->requestName(name);
        connection->enterEventLoop();
    } catch (const sdbus::Error& e) {
        std::cerr << "platform-activation-probe: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
