// framehub_probe: a client process for the frame hub's process tests. It
// runs the commands of its command line in order on its own bus connection
// and prints "<command> 1" or "<command> 0" for each:
//   new ID NAME | event ID NAME | map ID REQUEST ANSWER | rem ID
//   send ID ADDRESS | monitor ID NAME
//   wait   prints "ready" and sleeps until the process is ended

#include <sdbus-c++/sdbus-c++.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbus/clients.h"

namespace {

using Hub = vlkbus::HubClient;

vlkbus::BusFrame FrameFor(std::int32_t address)
{
    framequeue::FrameBlock block;
    block.address = address;
    return vlkbus::ToBusFrame(block);
}

bool Run(Hub& hub, const std::vector<std::string>& a, std::size_t& i)
{
    const std::string& command = a[i];
    auto number = [&](std::size_t k) { return static_cast<std::int32_t>(std::atol(a.at(i + k).c_str())); };
    bool result = false;
    if (command == "new") {
        result = hub.CDNewClient(number(1), a.at(i + 2));
        i += 2;
    } else if (command == "event") {
        result = hub.CDSetEventName(number(1), a.at(i + 2));
        i += 2;
    } else if (command == "map") {
        result = hub.CDAddMapping(number(1), number(2), number(3), "dest", "comm");
        i += 3;
    } else if (command == "rem") {
        result = hub.CDRemClient(number(1));
        i += 1;
    } else if (command == "send") {
        result = hub.CDSendFrame(number(1), FrameFor(number(2)));
        i += 2;
    } else if (command == "monitor") {
        result = hub.MonitorNewClient(number(1), a.at(i + 2));
        i += 2;
    } else if (command == "wait") {
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            pause();
    } else {
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
        std::exit(2);
    }
    std::printf("%s %d\n", command.c_str(), result ? 1 : 0);
    std::fflush(stdout);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        auto connection = sdbus::createSessionBusConnection();
        connection->setMethodCallTimeout(std::chrono::seconds(20));
        Hub hub(*connection);
        for (std::size_t i = 0; i < args.size(); ++i)
            Run(hub, args, i);
    } catch (const sdbus::Error& error) {
        std::fprintf(stderr, "%s: %s\n", error.getName().c_str(), error.getMessage().c_str());
        return 1;
    }
    return 0;
}
