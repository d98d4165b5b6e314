// Replays the decoder fuzz target's seed corpus and every input that once
// broke it (fuzz-regressions/) through the same property check.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "decoder_check.h"

namespace uartgate::test {
namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DecoderFuzzInputs, KeepTheDecoderProperty)
{
    const std::filesystem::path root = UARTGATE_FUZZ_DIR;
    std::size_t inputs = 0;
    for (const char* folder : {"fuzz-corpus", "fuzz-regressions"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() == ".md")
                continue;
            SCOPED_TRACE(entry.path().string());
            EXPECT_EQ(CheckDecoderInput(ReadFile(entry.path())), "");
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0u) << "the seed corpus is missing";
}

}  // namespace
}  // namespace uartgate::test
