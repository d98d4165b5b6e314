#pragma once
// A frame block as it crosses the automation interface: a type word and an
// array of bytes. The hub takes one, from a client or from a server, only
// with the type word kFrameTypeWord and exactly a frame block's 1032 bytes.

#include <cstdint>
#include <optional>
#include <span>

#include "framequeue/frame_block.h"

namespace framehub {

// The array flag with no element type bits.
inline constexpr std::uint16_t kFrameTypeWord = 0x2000;

inline std::optional<FrameBlock> FrameFromAutomation(std::uint16_t type_word, std::span<const std::uint8_t> bytes)
{
    FrameBlock block;
    if (type_word != kFrameTypeWord || !block.FromBytes(bytes))
        return std::nullopt;
    return block;
}

}  // namespace framehub
