#pragma once
// ZekClient: the device client operations on the RPC core, for one variant.
// Every operation checks the server first, then makes one exchange under the
// call mutex: request payload out, answer payload of an exact length back.

#include <cstdint>
#include <span>

#include "rpc_basis/rpc_client.h"
#include "rpc_zek/dt_rpc_zek.h"
#include "rpc_zek/zek_variant.h"

namespace zek {

class ZekClient : public dt_rpc_zek, public rpc::RpcClient {
public:
    // Registers procedures 1 .. count - 1 with the timing (the libraries use
    // 1000 ms and 3 attempts for every procedure, identification included).
    explicit ZekClient(const ZekVariant& variant, rpc::RpcTiming timing = {});

    uint32_t GetRpcInfo(rpc_info* destination) override;
    uint32_t ReadParameter(uint8_t* device_block) override;
    uint32_t WriteParameter(uint32_t bytes0_3, uint32_t bytes4_7, uint32_t bytes8_11,
                            uint32_t bytes12_15) override;
    uint32_t ReadTripValues(uint8_t* record) override;
    uint32_t Read04(uint8_t* destination) override;
    uint32_t Write05(uint32_t value, uint8_t byte) override;
    uint32_t ReadDeviceInfo(uint16_t* version, char* label, uint8_t* hardware_type) override;
    uint32_t Write07(uint32_t value) override;
    uint32_t Query08(uint8_t value, uint8_t* answer) override;
    uint32_t Write09(uint8_t first, uint8_t second) override;
    uint32_t Read10(uint32_t* four_words) override;
    uint32_t Read11(uint32_t* two_words) override;
    uint32_t Write12(uint8_t first, uint8_t second) override;
    uint32_t Write13(uint32_t value) override;
    uint32_t Write14(uint32_t value) override;
    uint32_t Read15(uint16_t* value) override;
    uint32_t Read16(uint8_t* destination) override;
    uint32_t Write17(uint32_t value) override;
    uint32_t Read18(uint32_t* four_words) override;
    uint32_t Command19() override;
    uint32_t Write20(uint32_t value) override;
    uint32_t Read21(uint8_t* destination) override;
    uint32_t Write22(uint32_t value) override;
    uint32_t Write23(uint8_t first, uint8_t second) override;
    uint32_t Read24(uint32_t* value) override;

    const ZekVariant& variant() const { return variant_; }

private:
    // The operation skeleton: server check, lock, request, call, exact
    // answer length, copy into answer. 3 when the length differs.
    uint32_t Exchange(uint16_t procedure, std::span<const uint8_t> request, std::span<uint8_t> answer);
    // A procedure that sends no data; its whole answer goes into destination.
    uint32_t ReadBytes(uint16_t procedure, void* destination);
    // As ReadBytes, the answer read as little-endian u32 words.
    uint32_t ReadWords(uint16_t procedure, uint32_t* destination);
    // A procedure that sends the request and answers no data.
    uint32_t Write(uint16_t procedure, std::span<const uint8_t> request);
    uint32_t WriteWord(uint16_t procedure, uint32_t value);
    uint32_t WriteTwoBytes(uint16_t procedure, uint8_t first, uint8_t second);

    const ZekVariant& variant_;
};

}  // namespace zek
