#pragma once
// A frame block as it crosses the bus: the struct (qay) of the automation
// type word of a byte array, which must be exactly framequeue::kFrameTypeWord (0x2000,
// framequeue/frame_block.h), and the block's 1032 bytes. Both servers and
// their clients take a frame in that form only.

#include <sdbus-c++/Types.h>

#include "dbus/byte_arrays.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "framequeue/frame_block.h"

namespace vlkbus {

using BusFrame = sdbus::Struct<std::uint16_t, std::vector<std::uint8_t>>;

inline BusFrame ToBusFrame(const framequeue::FrameBlock& block)
{
    const auto bytes = block.ToBytes();
    return BusFrame(framequeue::kFrameTypeWord, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// What a receive method answers when it has no frame: no type, no bytes.
inline BusFrame NoBusFrame()
{
    return BusFrame(std::uint16_t{0}, std::vector<std::uint8_t>{});
}

// The block that a type word and an array carry; none unless the type word
// is exactly framequeue::kFrameTypeWord and the array holds exactly 1032 bytes.
inline std::optional<framequeue::FrameBlock> FrameFromBus(std::uint16_t type_word, std::span<const std::uint8_t> bytes)
{
    framequeue::FrameBlock block;
    if (type_word != framequeue::kFrameTypeWord || !block.FromBytes(bytes))
        return std::nullopt;
    return block;
}

inline std::optional<framequeue::FrameBlock> FrameFromBus(const BusFrame& frame)
{
    return FrameFromBus(frame.get<0>(), frame.get<1>());
}

// As FrameFromBus; false (block untouched) when the frame is not well formed.
inline bool FromBusFrame(const BusFrame& frame, framequeue::FrameBlock& block)
{
    const auto taken = FrameFromBus(frame);
    if (taken)
        block = *taken;
    return taken.has_value();
}

}  // namespace vlkbus
