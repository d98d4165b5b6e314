#pragma once
// The 4-byte header of an RPC frame, the same in both directions:
// a u16 holding the procedure number (bits 0-11) and the status (bits 12-15),
// then the u16 sequence number; the payload follows. The frame itself has no
// length, checksum or marker: its length is that of the buffer it travels in.

#include <cstdint>

#include "rpc_basis/le_bytes.h"

namespace rpc {

inline constexpr std::uint16_t kRpcHeaderSize = 4;
inline constexpr std::uint16_t kMaxFunctionIndex = 0x0FFF;

struct RpcHeader {
    std::uint16_t function_index = 0;      // procedure number, 0..4095
    std::uint8_t function_error_code = 0;  // 0 in requests; 0 done or 1..15 in answers
    std::uint16_t call_count = 0;          // sequence number, repeated by the answer
};

inline void WriteRpcHeader(std::uint8_t* frame, const RpcHeader& header)
{
    const auto word = static_cast<std::uint16_t>((header.function_index & kMaxFunctionIndex) |
                                                 ((header.function_error_code & 0x0F) << 12));
    PutLe16(frame, word);
    PutLe16(frame + 2, header.call_count);
}

// The frame must hold at least kRpcHeaderSize bytes.
inline RpcHeader ReadRpcHeader(const std::uint8_t* frame)
{
    const std::uint16_t word = GetLe16(frame);
    return RpcHeader{static_cast<std::uint16_t>(word & kMaxFunctionIndex),
                     static_cast<std::uint8_t>(word >> 12), GetLe16(frame + 2)};
}

}  // namespace rpc
