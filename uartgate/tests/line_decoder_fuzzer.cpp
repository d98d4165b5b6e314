// libFuzzer target: arbitrary bytes from the line into the decoder.

#include <cstdio>
#include <cstdlib>

#include "decoder_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = uartgate::test::CheckDecoderInput({data, size});
    if (!fault.empty()) {
        std::fprintf(stderr, "decoder property broken: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
