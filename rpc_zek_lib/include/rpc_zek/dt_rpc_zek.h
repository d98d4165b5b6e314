#pragma once
// The device client interface that libCallwire8.so and libCallwire32.so
// export through CreateRpcZekClient. Every operation is one remote procedure
// call to the relay and returns a u32 result: 0 success, else a code that
// rpc::RpcResultText names (1 no answer, 2 not provided, 3 malformed answer,
// 4 wrong server, 6 nothing to talk through, 8 link not active, the relay's
// status 1..15, or the link's own code). A failed operation leaves every
// destination unchanged; a null destination gives 6 and nothing is sent.
// Multi-byte values are little-endian on the wire and host values here.
//
// The virtual functions are in their fixed slot order. The caller owns the
// client and destroys it through the virtual destructor before it unloads
// the library.

#include <stdint.h>

#include "rpc_basis/rpc_info.h"

class dt_rpc_zek {
public:
    // Slot 0: identification (procedure 0) without the server check.
    virtual uint32_t GetRpcInfo(rpc_info* destination) = 0;
    // Slot 1.
    virtual ~dt_rpc_zek() = default;
    // Bytes 0..15 of a dt_parameter (byte 15 the checksum). Callwire8 carries
    // bytes 0..9 and 15 and returns bytes 10..14 as zero.
    virtual uint32_t ReadParameter(uint8_t* device_block) = 0;
    // The four little-endian words of bytes 0..15, byte 15 already the checksum.
    virtual uint32_t WriteParameter(uint32_t bytes0_3, uint32_t bytes4_7, uint32_t bytes8_11,
                                    uint32_t bytes12_15) = 0;
    // The 10-byte trip-value record: four u16 currents, flag byte, one more
    // byte (0 through Callwire8).
    virtual uint32_t ReadTripValues(uint8_t* record) = 0;
    // 5 bytes as received: u32, then u8.
    virtual uint32_t Read04(uint8_t* destination) = 0;
    virtual uint32_t Write05(uint32_t value, uint8_t byte) = 0;
    // Version; label of 64 (Callwire8) or 48 (Callwire32) bytes copied as
    // they are, no terminator added; hardware type (Callwire8 derives it from
    // the label, 0 when the label is unknown).
    virtual uint32_t ReadDeviceInfo(uint16_t* version, char* label, uint8_t* hardware_type) = 0;
    virtual uint32_t Write07(uint32_t value) = 0;
    virtual uint32_t Query08(uint8_t value, uint8_t* answer) = 0;
    virtual uint32_t Write09(uint8_t first, uint8_t second) = 0;
    virtual uint32_t Read10(uint32_t* four_words) = 0;
    virtual uint32_t Read11(uint32_t* two_words) = 0;
    virtual uint32_t Write12(uint8_t first, uint8_t second) = 0;
    virtual uint32_t Write13(uint32_t value) = 0;
    virtual uint32_t Write14(uint32_t value) = 0;
    virtual uint32_t Read15(uint16_t* value) = 0;
    // 11 bytes as received: u32, u32, u16, u8.
    virtual uint32_t Read16(uint8_t* destination) = 0;
    virtual uint32_t Write17(uint32_t value) = 0;
    virtual uint32_t Read18(uint32_t* four_words) = 0;
    virtual uint32_t Command19() = 0;
    virtual uint32_t Write20(uint32_t value) = 0;
    // 6 bytes as received: u32, then u16.
    virtual uint32_t Read21(uint8_t* destination) = 0;
    virtual uint32_t Write22(uint32_t value) = 0;
    // Slots 24 and 25: Callwire8 returns 2 (not provided) at once.
    virtual uint32_t Write23(uint8_t first, uint8_t second) = 0;
    virtual uint32_t Read24(uint32_t* value) = 0;
};

// The factory exported unmangled by both libraries: a new client that talks
// through a link opened with (client name, "RPC_DSP", device, first, second),
// or null when no memory is left. The main program passes
// ("Test Rpc Zek", "ZEK", 100, 101).
extern "C" {
typedef dt_rpc_zek* (*CreateRpcZekClientFn)(const char* client_name, const char* device,
                                            uint16_t first_number, uint16_t second_number);
}

inline constexpr const char* kCreateRpcZekClientSymbol = "CreateRpcZekClient";
