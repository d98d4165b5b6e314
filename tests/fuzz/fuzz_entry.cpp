// The libFuzzer entry of one target; VLK_FUZZ_CHECK names its check.

#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = fuzzcheck::VLK_FUZZ_CHECK({data, size});
    if (!fault.empty()) {
        std::fprintf(stderr, "property broken: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
