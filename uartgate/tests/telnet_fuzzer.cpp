// libFuzzer target: arbitrary bytes from a network serial port's far end
// into the Telnet core.

#include <cstdio>
#include <cstdlib>

#include "telnet_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = uartgate::test::CheckTelnetInput({data, size});
    if (!fault.empty()) {
        std::fprintf(stderr, "telnet property broken: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
