#pragma once
// An RPC request frame as the device client libraries build it, for the
// relay-sim tests.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rpc_basis/rpc_frame.h"

namespace relaysim::test {

inline std::vector<std::uint8_t> Request(std::uint16_t procedure, std::uint16_t sequence,
                                         const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> frame(rpc::kRpcHeaderSize + payload.size());
    rpc::WriteRpcHeader(frame.data(), {procedure, 0, sequence});
    std::copy(payload.begin(), payload.end(), frame.begin() + rpc::kRpcHeaderSize);
    return frame;
}

}  // namespace relaysim::test
