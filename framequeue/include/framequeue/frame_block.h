#pragma once
// The frame block that both servers carry: 1032 bytes, little-endian
// frame address (i32), payload length (u32), 1024 data bytes.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace framequeue {

static_assert(std::endian::native == std::endian::little,
              "frame blocks are copied as their little-endian byte image");

inline constexpr std::size_t kFrameDataSize = 1024;
inline constexpr std::size_t kFrameBlockSize = 1032;
// The type word of a frame block on the bus (the array flag alone); a
// receiver takes a block only with exactly this word.
inline constexpr std::uint16_t kFrameTypeWord = 0x2000;
// The longest payload that a frame on a serial line carries (the line's
// encoder takes a frame only when n + 10 <= 1024).
inline constexpr std::uint32_t kMaxLinePayload = 1014;

struct FrameBlock {
    std::int32_t address = 0;
    std::uint32_t length = 0;
    std::array<std::uint8_t, kFrameDataSize> data{};

    // The 1032-byte image as it crosses processes.
    std::array<std::uint8_t, kFrameBlockSize> ToBytes() const
    {
        std::array<std::uint8_t, kFrameBlockSize> out;
        std::memcpy(out.data(), this, kFrameBlockSize);
        return out;
    }

    // Reads a block from its image; false (block untouched) unless exactly 1032 bytes.
    bool FromBytes(std::span<const std::uint8_t> bytes)
    {
        if (bytes.size() != kFrameBlockSize)
            return false;
        std::memcpy(this, bytes.data(), kFrameBlockSize);
        return true;
    }
};
static_assert(sizeof(FrameBlock) == kFrameBlockSize);
static_assert(offsetof(FrameBlock, length) == 4 && offsetof(FrameBlock, data) == 8);

// An answer tagged with the index of the server it came from (1036 bytes).
struct TaggedAnswer {
    std::int32_t server_index = 0;
    FrameBlock block;
};
static_assert(sizeof(TaggedAnswer) == 1036);

}  // namespace framequeue
