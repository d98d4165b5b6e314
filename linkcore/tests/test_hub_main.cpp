// A stand-in frame hub started by D-Bus activation in the link's tests: it
// owns "VLK_Framehub.Application" and answers every request frame the way
// a relay of the variant given as argv[1] ("8" or "32") would, at request
// address + 1.

#include <cstring>
#include <iostream>

#include <sdbus-c++/sdbus-c++.h>

#include "scripted_hub.h"
#include "zek_rpc_server/zek_rpc_server.h"

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "8") != 0 && std::strcmp(argv[1], "32") != 0)) {
        std::cerr << "usage: linkcore-test-hub 8|32\n";
        return 2;
    }
    zek::CZekRpcServer relay(std::strcmp(argv[1], "8") == 0 ? zek::kCallwire8 : zek::kCallwire32);
    relay.SetParameterBlock({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    try {
        linktest::ScriptedHub hub(linktest::RelayAnswerer(relay), linktest::ScriptedHub::Serving::ByServeForever);
        hub.ServeForever();
    } catch (const sdbus::Error& e) {
        std::cerr << "linkcore-test-hub: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
