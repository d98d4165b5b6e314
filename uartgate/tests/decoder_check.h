#pragma once
// The property that every input to the decoder must keep, shared by the
// fuzz target and the replay of its corpus and regressions: whatever the
// bytes, the decoder delivers only blocks that fit, with no stale bytes
// behind the payload, and each delivered block encodes and decodes back to
// itself.

#include <cstdint>
#include <span>
#include <string>

namespace uartgate::test {

// Empty when the input keeps the property, else what went wrong.
std::string CheckDecoderInput(std::span<const std::uint8_t> input);

}  // namespace uartgate::test
