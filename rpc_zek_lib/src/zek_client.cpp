#include "rpc_zek/zek_client.h"

#include <array>
#include <cstring>

#include "rpc_basis/le_bytes.h"

namespace zek {

namespace {

// Sizes the answer buffers on the stack; a variant with a longer answer needs this raised, or
// first(length) in ReadBytes would exceed the array.
constexpr std::size_t kMaxPayload = 64 + 2;  // the longest payload of any procedure (device information)

}  // namespace

ZekClient::ZekClient(const ZekVariant& variant, rpc::RpcTiming timing)
    : RpcClient(variant.procedure_count, variant.program_number, variant.program_version, timing),
      variant_(variant)
{
    // Starts at 1 because procedure 0 is the identification; the count includes it, so a count of
    // 25 registers 1 to 24.
    for (std::uint16_t procedure = 1; procedure < variant.procedure_count; ++procedure)
        RegisterProcedure(procedure, timing.timeout_ms, timing.attempts);
}

uint32_t ZekClient::Exchange(uint16_t procedure, std::span<const uint8_t> request, std::span<uint8_t> answer)
{
    if (const uint32_t error = CheckServer(); error != rpc::kRpcOk)
        return error;
    // Held from filling the request to copying the answer, so that concurrent calls cannot mix
    // their payloads.
    auto lock = LockCalls();
    uint32_t error = rpc::kRpcOk;
    uint8_t* payload = ObtainRequest(static_cast<uint16_t>(request.size()), error);
    if (!payload)
        return error;
    std::memcpy(payload, request.data(), request.size());

    uint16_t length = 0;
    const uint8_t* received = Call(procedure, length, error);
    if (!received)
        return error;
    // Exact, not a minimum: where 5 bytes are expected, both 4 and 6 are refused before anything
    // is copied.
    if (length != answer.size())
        return rpc::kRpcMalformedAnswer;
    std::memcpy(answer.data(), received, length);
    return rpc::kRpcOk;
}

// The destination must have room for the variant's whole answer, since no size is passed in. Null
// is refused before any traffic.
uint32_t ZekClient::ReadBytes(uint16_t procedure, void* destination)
{
    if (!destination)
        return rpc::kRpcNothingToTalk;
    const uint16_t length = ProcedurePayloadSizes(variant_, procedure).answer;
    constexpr std::array<uint8_t, kNoDataSize> kNoData{};
    std::array<uint8_t, kMaxPayload> answer;
    const uint32_t error = Exchange(procedure, kNoData, std::span(answer).first(length));
    if (error == rpc::kRpcOk)
        std::memcpy(destination, answer.data(), length);
    return error;
}

uint32_t ZekClient::ReadWords(uint16_t procedure, uint32_t* destination)
{
    std::array<uint8_t, kMaxPayload> bytes;
    const uint32_t error = destination ? ReadBytes(procedure, bytes.data()) : rpc::kRpcNothingToTalk;
    if (error == rpc::kRpcOk) {
        // 16 answer bytes give 4 words, 4 bytes give 1; the destination must hold that many.
        const uint16_t count = ProcedurePayloadSizes(variant_, procedure).answer / 4;
        for (uint16_t i = 0; i < count; ++i)
            destination[i] = rpc::GetLe32(bytes.data() + 4 * i);
    }
    return error;
}

// The acknowledgement must be kNoDataSize bytes long, but its content is not looked at.
uint32_t ZekClient::Write(uint16_t procedure, std::span<const uint8_t> request)
{
    std::array<uint8_t, kNoDataSize> ignored;
    return Exchange(procedure, request, ignored);
}

uint32_t ZekClient::WriteWord(uint16_t procedure, uint32_t value)
{
    std::array<uint8_t, 4> request;
    // 0x12345678 travels as 78 56 34 12.
    rpc::PutLe32(request.data(), value);
    return Write(procedure, request);
}

uint32_t ZekClient::WriteTwoBytes(uint16_t procedure, uint8_t first, uint8_t second)
{
    const std::array<uint8_t, 2> request{first, second};
    return Write(procedure, request);
}

// Goes straight to the base class without CheckServer, so it can also report a server of the wrong
// program.
uint32_t ZekClient::GetRpcInfo(rpc_info* destination)
{
    return RpcClient::GetRpcInfo(destination);
}

uint32_t ZekClient::ReadParameter(uint8_t* device_block)
{
    std::array<uint8_t, kDeviceBlockSize> image;
    const uint32_t error = device_block ? ReadBytes(kProcReadParameter, image.data())
                                        : rpc::kRpcNothingToTalk;
    if (error == rpc::kRpcOk)
        ImageToBlock(variant_, image.data(), device_block);
    return error;
}

uint32_t ZekClient::WriteParameter(uint32_t bytes0_3, uint32_t bytes4_7, uint32_t bytes8_11, uint32_t bytes12_15)
{
    // The four words are first laid out as the 16-byte block, so 0x03020100 becomes bytes 00 01 02
    // 03, and then reduced to the variant's image.
    std::array<uint8_t, kDeviceBlockSize> block;
    const uint32_t words[4] = {bytes0_3, bytes4_7, bytes8_11, bytes12_15};
    for (int i = 0; i < 4; ++i)
        rpc::PutLe32(block.data() + 4 * i, words[i]);
    std::array<uint8_t, kDeviceBlockSize> image;
    BlockToImage(variant_, block.data(), image.data());
    // Only the variant's share of the buffer is sent; in the short layout the bytes after it were
    // never set.
    return Write(kProcWriteParameter, std::span(image).first(variant_.parameter_image_size));
}

uint32_t ZekClient::ReadTripValues(uint8_t* record)
{
    std::array<uint8_t, kTripRecordSize> answer;
    const uint32_t error = record ? ReadBytes(kProcReadTripValues, answer.data())
                                  : rpc::kRpcNothingToTalk;
    if (error != rpc::kRpcOk)
        return error;
    if (variant_.clears_trip_byte9)
        answer[9] = 0;
    std::memcpy(record, answer.data(), kTripRecordSize);
    return error;
}

uint32_t ZekClient::Read04(uint8_t* destination)
{
    return ReadBytes(4, destination);
}

uint32_t ZekClient::Write05(uint32_t value, uint8_t byte)
{
    std::array<uint8_t, 5> request;
    rpc::PutLe32(request.data(), value);
    request[4] = byte;
    return Write(5, request);
}

uint32_t ZekClient::ReadDeviceInfo(uint16_t* version, char* label, uint8_t* hardware_type)
{
    // All three are checked up front, so a null pointer never leaves the other two half filled.
    if (!version || !label || !hardware_type)
        return rpc::kRpcNothingToTalk;
    std::array<uint8_t, kMaxPayload> answer;
    const uint32_t error = ReadBytes(kProcReadDeviceInfo, answer.data());
    if (error != rpc::kRpcOk)
        return error;
    const auto* label_bytes = reinterpret_cast<const char*>(answer.data() + 2);
    *version = rpc::GetLe16(answer.data());
    // Copies the fixed field with no terminator added; the caller must supply label_size bytes and
    // not rely on a NUL.
    std::memcpy(label, label_bytes, variant_.label_size);
    *hardware_type = variant_.type_from_label ? HardwareTypeFromLabel({label_bytes, variant_.label_size})
                                              : answer[variant_.type_offset];
    return error;
}

uint32_t ZekClient::Write07(uint32_t value)
{
    return WriteWord(7, value);
}

uint32_t ZekClient::Query08(uint8_t value, uint8_t* answer)
{
    if (!answer)
        return rpc::kRpcNothingToTalk;
    const std::array<uint8_t, 1> request{value};
    std::array<uint8_t, 1> answered{};
    const uint32_t error = Exchange(8, request, answered);
    if (error == rpc::kRpcOk)
        *answer = answered[0];
    return error;
}

uint32_t ZekClient::Write09(uint8_t first, uint8_t second)
{
    return WriteTwoBytes(9, first, second);
}

uint32_t ZekClient::Read10(uint32_t* four_words)
{
    return ReadWords(10, four_words);
}

uint32_t ZekClient::Read11(uint32_t* two_words)
{
    return ReadWords(11, two_words);
}

uint32_t ZekClient::Write12(uint8_t first, uint8_t second)
{
    return WriteTwoBytes(12, first, second);
}

uint32_t ZekClient::Write13(uint32_t value)
{
    return WriteWord(13, value);
}

uint32_t ZekClient::Write14(uint32_t value)
{
    return WriteWord(14, value);
}

uint32_t ZekClient::Read15(uint16_t* value)
{
    std::array<uint8_t, 2> bytes;
    const uint32_t error = value ? ReadBytes(15, bytes.data()) : rpc::kRpcNothingToTalk;
    if (error == rpc::kRpcOk)
        *value = rpc::GetLe16(bytes.data());
    return error;
}

uint32_t ZekClient::Read16(uint8_t* destination)
{
    return ReadBytes(16, destination);
}

uint32_t ZekClient::Write17(uint32_t value)
{
    return WriteWord(17, value);
}

uint32_t ZekClient::Read18(uint32_t* four_words)
{
    return ReadWords(18, four_words);
}

uint32_t ZekClient::Command19()
{
    constexpr std::array<uint8_t, kNoDataSize> kNoData{};
    return Write(19, kNoData);
}

uint32_t ZekClient::Write20(uint32_t value)
{
    return WriteWord(20, value);
}

uint32_t ZekClient::Read21(uint8_t* destination)
{
    return ReadBytes(21, destination);
}

uint32_t ZekClient::Write22(uint32_t value)
{
    return WriteWord(22, value);
}

uint32_t ZekClient::Write23(uint8_t first, uint8_t second)
{
    // Tested before the server check, so an unsupported variant gets this code even without a
    // link.
    if (!variant_.provides_slots_24_25)
        return rpc::kRpcNotProvided;
    return WriteTwoBytes(23, first, second);
}

uint32_t ZekClient::Read24(uint32_t* value)
{
    if (!variant_.provides_slots_24_25)
        return rpc::kRpcNotProvided;
    return ReadWords(24, value);
}

}  // namespace zek
