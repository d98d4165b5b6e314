// uartgate-test-caller: calls methods of the serial line server from a
// process of its own and prints each result ("true" or "false", separated by
// blanks), so that tests can show what another program of the user may and
// may not do. Calls are separated by ",":
//
//   NewClient|RemoveClient|ReceiveFrame ID
//   SetEventName ID NAME
//   AddMapping|RemMapping ID REQUEST ANSWER
//   SendFrame ID ADDRESS
//
//   uartgate-test-caller NewClient 8 , RemoveClient 8      prints "true true"

#include <cstdio>
#include <string>

#include "uartgate_proxy.h"

using namespace uartgate::test;

namespace {

bool Call(UartgateProxy& proxy, const std::string& method, char** args, int count)
{
    const auto number = [&](int i) { return i < count ? std::stoi(args[i]) : 0; };
    const std::int32_t id = number(0);
    if (method == "NewClient")
        return proxy.ZEKNewClient(id, "caller");
    if (method == "RemoveClient")
        return proxy.ZEKRemoveClient(id);
    if (method == "ReceiveFrame")
        return std::get<0>(proxy.ZEKReceiveFrame(id));
    if (method == "SetEventName")
        return proxy.ZEKSetEventName(id, count > 1 ? args[1] : "");
    if (method == "AddMapping")
        return proxy.ZEKAddMapping(id, "RPC_DSP", number(1), number(2));
    if (method == "RemMapping")
        return proxy.ZEKRemMapping(id, number(1), number(2));
    if (method == "SendFrame") {
        framequeue::FrameBlock block;
        block.address = number(1);
        block.length = 1;
        return proxy.ZEKSendFrame(id, MakeBusFrame(block));
    }
    throw std::invalid_argument("unknown method " + method);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s METHOD ID [ARGS...] [, METHOD ID [ARGS...]] ...\n", argv[0]);
        return 2;
    }
    try {
        auto connection = sdbus::createSessionBusConnection();
        UartgateProxy proxy(*connection);
        std::string results;
        for (int start = 1; start < argc;) {
            int end = start;
            while (end < argc && std::string(argv[end]) != ",")
                ++end;
            if (!results.empty())
                results += " ";
            results += Call(proxy, argv[start], argv + start + 1, end - start - 1) ? "true" : "false";
            start = end + 1;
        }
        std::printf("%s\n", results.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
