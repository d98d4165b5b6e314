#pragma once
// CZekRpcServer: the RPC server of a ZEK relay, without any link. It is
// given one request RPC frame and returns the answer frame, or nothing when
// a relay would stay silent. Relay simulators and tests put it behind
// whatever carries their frames (a pseudo-terminal, a scripted link).
//
// It serves one variant (zek::kCallwire8 or zek::kCallwire32, see
// rpc_zek/zek_variant.h):
// - procedure 0 answers an rpc_info with the chosen program number and
//   version (by default those the variant's clients expect);
// - procedures 1 .. count - 1 answer with the variant's payload lengths:
//   1 the held parameter block as the variant's image, 2 stores the image
//   it carries into the held block (Callwire8: bytes 0..9 and 15, the other
//   bytes stay), 3 the held trip-value record, 6 the held device
//   information in the variant's layout; every other write stores its
//   payload (see Written) and every other read answers the bytes set with
//   SetReadAnswer (zeros until set). Procedure 8 stores its request byte and
//   answers its read answer.
//
// It stays silent for a request shorter than the 4-byte header, a request
// with a nonzero status, a procedure the variant does not have, or a
// payload of the wrong length. The answer repeats the request's procedure
// and sequence number.
//
// Thread-safe: one mutex guards all held state, so a tool may change the
// settings while another thread answers requests.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rpc_zek/zek_variant.h"

namespace zek {

// What procedure 6 reports.
struct ZekDeviceInfo {
    std::uint16_t version = 0;
    // Sent as the variant's label field (64 or 48 bytes): truncated to it or
    // padded with NUL bytes.
    std::string label;
    // Sent only by Callwire32 relays; a Callwire8 client derives it from the label.
    std::uint8_t hardware_type = 0;
};

// Where an injected status code applies.
enum class StatusFaultScope {
    None,                  // answers report success
    AllButIdentification,  // every procedure except 0
    All,                   // procedure 0 too
};

class CZekRpcServer {
public:
    using Bytes = std::vector<std::uint8_t>;
    using DeviceBlock = std::array<std::uint8_t, kDeviceBlockSize>;
    using TripRecord = std::array<std::uint8_t, kTripRecordSize>;

    // Starts with the variant's program number and version 1, a zero
    // parameter block and trip record, and empty device information.
    explicit CZekRpcServer(const ZekVariant& variant);

    // The answer frame to one request frame, or nullopt to stay silent.
    std::optional<Bytes> Answer(std::span<const std::uint8_t> request);

    const ZekVariant& variant() const { return variant_; }

    // What procedure 0 answers as program number and version; another
    // program number makes the server a wrong server for the variant's clients.
    void SetProgram(std::uint16_t program_number, std::uint16_t version);

    void SetParameterBlock(const DeviceBlock& block);
    DeviceBlock parameter_block() const;
    void SetTripRecord(const TripRecord& record);
    void SetDeviceInfo(const ZekDeviceInfo& info);

    // The answer payload of a read procedure without a meaning of its own
    // (4, 8, 10, 11, 15, 16, 18, 21, 24). False, nothing changed, when the
    // procedure is not such a read or the length is not its answer length.
    bool SetReadAnswer(std::uint16_t procedure, const Bytes& payload);
    // The payload that the last request of a procedure carried (empty
    // before the first one). For procedure 2 this is the image as sent.
    Bytes Written(std::uint16_t procedure) const;

    // Answers carry status code `status` (1..15) in the given scope instead
    // of being served; kNone (or status 0) switches the fault off.
    void SetStatusFault(std::uint8_t status, StatusFaultScope scope);

private:
    Bytes ServeLocked(std::uint16_t procedure, std::span<const std::uint8_t> payload);
    Bytes RpcInfoPayloadLocked() const;
    Bytes DeviceInfoPayloadLocked() const;
    bool StatusFaultAppliesLocked(std::uint16_t procedure) const;

    const ZekVariant& variant_;
    mutable std::mutex mutex_;  // guards every member below
    std::uint16_t program_number_;
    std::uint16_t program_version_;
    DeviceBlock block_{};
    TripRecord trip_{};
    ZekDeviceInfo device_info_;
    std::map<std::uint16_t, Bytes> read_answers_;
    std::map<std::uint16_t, Bytes> written_;
    std::uint8_t fault_status_ = 0;
    StatusFaultScope fault_scope_ = StatusFaultScope::None;
};

}  // namespace zek
