#include "zek_rpc_server/zek_rpc_server.h"

#include <algorithm>
#include <cstddef>

#include "rpc_basis/rpc_frame.h"
#include "rpc_basis/rpc_info.h"

namespace zek {

namespace {

// Reads whose answer is whatever SetReadAnswer put there.
constexpr std::array<std::uint16_t, 9> kPlainReads{4, 8, 10, 11, 15, 16, 18, 21, 24};

// Ignores the variant: 24 counts as a read here even for Callwire8, so SetReadAnswer compares with
// the procedure count as well.
bool IsPlainRead(std::uint16_t procedure)
{
    return std::find(kPlainReads.begin(), kPlainReads.end(), procedure) != kPlainReads.end();
}

}  // namespace

// The variant is kept by reference and must outlive the server. Program number and version are
// copied, so SetProgram can change them without touching the shared table.
CZekRpcServer::CZekRpcServer(const ZekVariant& variant)
    : variant_(variant), program_number_(variant.program_number), program_version_(variant.program_version)
{
}

std::optional<CZekRpcServer::Bytes> CZekRpcServer::Answer(std::span<const std::uint8_t> request)
{
    // Must come first: reading the header and taking the subspan both need at least the header's
    // bytes.
    if (request.size() < rpc::kRpcHeaderSize)
        return std::nullopt;
    const rpc::RpcHeader header = rpc::ReadRpcHeader(request.data());
    const std::span<const std::uint8_t> payload = request.subspan(rpc::kRpcHeaderSize);
    // The range check also protects the next step, since ProcedurePayloadSizes is defined only for
    // procedures below the variant's count.
    if (header.function_error_code != 0 || header.function_index >= variant_.procedure_count)
        return std::nullopt;
    if (payload.size() != ProcedurePayloadSizes(variant_, header.function_index).request)
        return std::nullopt;

    // The checks above read only the request and the constant variant, so the lock starts here,
    // where held state is first used.
    std::lock_guard lock(mutex_);
    // Recorded before the fault is looked at, so Written shows a request even when it was answered
    // with an injected status.
    written_[header.function_index].assign(payload.begin(), payload.end());
    rpc::RpcHeader answer_header{header.function_index, 0, header.call_count};
    Bytes answer_payload;
    // A faulted request never reaches ServeLocked: a parameter write is then recorded but leaves
    // block_ as it was.
    if (StatusFaultAppliesLocked(header.function_index)) {
        answer_header.function_error_code = fault_status_;
        answer_payload.assign(kNoDataSize, 0);
    } else {
        answer_payload = ServeLocked(header.function_index, payload);
    }
    Bytes frame(rpc::kRpcHeaderSize + answer_payload.size());
    rpc::WriteRpcHeader(frame.data(), answer_header);
    std::copy(answer_payload.begin(), answer_payload.end(), frame.begin() + rpc::kRpcHeaderSize);
    return frame;
}

CZekRpcServer::Bytes CZekRpcServer::ServeLocked(std::uint16_t procedure, std::span<const std::uint8_t> payload)
{
    const std::uint16_t answer_size = ProcedurePayloadSizes(variant_, procedure).answer;
    switch (procedure) {
    case kProcIdentify:
        return RpcInfoPayloadLocked();
    case kProcReadParameter: {
        Bytes image(answer_size);
        BlockToImage(variant_, block_.data(), image.data());
        return image;
    }
    case kProcWriteParameter:
        // The image length was checked in Answer, so the carried bytes are all present: 11 for
        // Callwire8, 16 for Callwire32.
        StoreImage(variant_, payload.data(), block_.data());
        break;
    case kProcReadTripValues:
        return Bytes(trip_.begin(), trip_.end());
    case kProcReadDeviceInfo:
        return DeviceInfoPayloadLocked();
    default:
        if (IsPlainRead(procedure)) {
            const auto held = read_answers_.find(procedure);
            // A held answer needs no length check here because SetReadAnswer refuses any other
            // length.
            return held != read_answers_.end() ? held->second : Bytes(answer_size, 0);
        }
        break;
    }
    // Reached by writes, whose payload Answer has already recorded; they get the filler bytes of
    // an answer without data.
    return Bytes(answer_size, 0);
}

CZekRpcServer::Bytes CZekRpcServer::RpcInfoPayloadLocked() const
{
    // Starts as zeros, so the fields other than program and version go out as 0.
    Bytes payload(sizeof(rpc_info), 0);
    rpc::PutLe16(payload.data() + offsetof(rpc_info, program), program_number_);
    rpc::PutLe16(payload.data() + offsetof(rpc_info, version), program_version_);
    return payload;
}

CZekRpcServer::Bytes CZekRpcServer::DeviceInfoPayloadLocked() const
{
    // Version, then the label as a fixed field (cut, or padded with NULs),
    // then for Callwire32 the type byte.
    Bytes payload(variant_.device_info_size, 0);
    rpc::PutLe16(payload.data(), device_info_.version);
    // Taking the smaller length keeps the copy inside the label field. With Callwire32 a
    // 100-character label is cut to 48, filling bytes 2..49 and leaving the type byte at offset 50
    // alone.
    const std::size_t used = std::min<std::size_t>(device_info_.label.size(), variant_.label_size);
    std::copy_n(device_info_.label.begin(), used, payload.begin() + 2);
    if (!variant_.type_from_label)
        payload[variant_.type_offset] = device_info_.hardware_type;
    return payload;
}

bool CZekRpcServer::StatusFaultAppliesLocked(std::uint16_t procedure) const
{
    switch (fault_scope_) {
    case StatusFaultScope::None:
        return false;
    case StatusFaultScope::AllButIdentification:
        return procedure != kProcIdentify;
    case StatusFaultScope::All:
        return true;
    }
    return false;
}

void CZekRpcServer::SetProgram(std::uint16_t program_number, std::uint16_t version)
{
    std::lock_guard lock(mutex_);
    program_number_ = program_number;
    program_version_ = version;
}

void CZekRpcServer::SetParameterBlock(const DeviceBlock& block)
{
    std::lock_guard lock(mutex_);
    block_ = block;
}

CZekRpcServer::DeviceBlock CZekRpcServer::parameter_block() const
{
    std::lock_guard lock(mutex_);
    return block_;
}

void CZekRpcServer::SetTripRecord(const TripRecord& record)
{
    std::lock_guard lock(mutex_);
    trip_ = record;
}

void CZekRpcServer::SetDeviceInfo(const ZekDeviceInfo& info)
{
    std::lock_guard lock(mutex_);
    device_info_ = info;
}

bool CZekRpcServer::SetReadAnswer(std::uint16_t procedure, const Bytes& payload)
{
    // The order matters: the procedure is known to be below the count before its payload sizes are
    // asked for.
    if (!IsPlainRead(procedure) || procedure >= variant_.procedure_count ||
        payload.size() != ProcedurePayloadSizes(variant_, procedure).answer)
        return false;
    std::lock_guard lock(mutex_);
    read_answers_[procedure] = payload;
    return true;
}

CZekRpcServer::Bytes CZekRpcServer::Written(std::uint16_t procedure) const
{
    std::lock_guard lock(mutex_);
    // Uses find because operator[] would insert an entry and cannot be called in a const method.
    // The caller gets a copy, which later requests do not change.
    const auto found = written_.find(procedure);
    return found != written_.end() ? found->second : Bytes{};
}

void CZekRpcServer::SetStatusFault(std::uint8_t status, StatusFaultScope scope)
{
    std::lock_guard lock(mutex_);
    fault_status_ = status & 0x0F;
    fault_scope_ = fault_status_ == 0 ? StatusFaultScope::None : scope;
}

}  // namespace zek
