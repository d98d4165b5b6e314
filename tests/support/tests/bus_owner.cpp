// A tiny D-Bus service for the tests of the private bus: connects to the
// session bus, owns the bus name given as argv[1], writes its environment
// to the file given as argv[2] (when given) and serves until the bus goes away.
#include <sdbus-c++/sdbus-c++.h>

#include <fstream>
#include <iostream>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: testsupport-bus-owner <bus name> [environment file]\n";
        return 2;
    }
    try {
        auto connection = sdbus::createSessionBusConnection();
        if (argc > 2) {
            std::ofstream out(argv[2]);
            for (char** e = environ; *e; ++e)
                out << *e << '\n';
        }
        connection->requestName(argv[1]);
        connection->enterEventLoop();
    } catch (const sdbus::Error& e) {
        std::cerr << "testsupport-bus-owner: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
