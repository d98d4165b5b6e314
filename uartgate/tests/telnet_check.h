#pragma once
// The properties that the Telnet core keeps for any bytes from the far end,
// shared by its fuzz target and the test that replays the target's inputs.

#include <cstdint>
#include <span>
#include <string>

namespace uartgate::test {

// Feeds the bytes to a codec that has made its opening, whole and split at
// a point taken from the input, and checks: the same output both ways; no
// more line bytes than came in; answers only of whole three-byte
// negotiations, at most three bytes of answer per input byte; replies no
// longer than a kept subnegotiation; and the line's bytes, escaped and fed
// to a fresh codec, come out as they were. "" when all hold, else what broke.
std::string CheckTelnetInput(std::span<const std::uint8_t> bytes);

}  // namespace uartgate::test
