#pragma once
// The relay operations of the main program as plain records: what a read
// found, and for a write what the relay held before, what was sent, whether
// the relay took it, what the read-back found and so what the relay holds
// now. Each failure carries the client's result code and its fault in words,
// so that a window can tell the user and a record can keep the operation
// whole. No Qt; call them on the thread that owns the client.

#include <cstdint>
#include <optional>

#include "device/device_client.h"
#include "device/relay_fault.h"
#include "model/parameter_block.h"

namespace zek {

struct CReadReport {
    ReadBlockResult result = ReadBlockResult::NoClient;
    vlk::dt_parameter block;  // as read: valid for Ok, the type's defaults for ChecksumWrong
    std::uint32_t code = 0;   // the client's result code of the failed call
    RelayFault fault = RelayFault::None;

    bool HasBlock() const { return result == ReadBlockResult::Ok || result == ReadBlockResult::ChecksumWrong; }
};

// What the relay holds after a write, as the read-back shows it.
enum class RelayHolds { Sent, Previous, Other, Unknown };

struct CWriteReport {
    std::optional<vlk::dt_parameter> previous;  // the relay's set before the write, as last read (if it was)
    vlk::dt_parameter sent;                     // the block written, with its checksum
    bool taken = false;                         // the relay acknowledged the write
    std::uint32_t code = 0;                     // the write's result code when it was not taken
    RelayFault fault = RelayFault::None;
    CReadReport read_back;  // read whether or not the write was taken
    RelayHolds holds = RelayHolds::Unknown;
};

// The main program's read (ReadParameters): a wrong checksum gives the
// type's defaults; a failure says why.
CReadReport ReadParametersReport(CDeviceClient& device);

// Writes the block with a fresh checksum and reads it back, also after a
// write that failed: a write that timed out may have reached the relay.
CWriteReport WriteAndReadBack(CDeviceClient* device, const vlk::dt_parameter& block,
                              const std::optional<vlk::dt_parameter>& previous);

}  // namespace zek
