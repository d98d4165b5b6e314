#pragma once
// What sets the two device client variants apart, as one table: Callwire8
// serves relays of program 21, Callwire32 those of program 24. The client
// and the relay's RPC server module both read it, so the payload layouts
// live here: the parameter image, the trip record and the device
// information of each variant.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zek {

inline constexpr std::size_t kDeviceBlockSize = 16;   // bytes 0..15 of dt_parameter
inline constexpr std::size_t kTripRecordSize = 10;
inline constexpr std::size_t kChecksumByte = 15;

struct ZekVariant {
    std::string_view library;              // "Callwire8" / "Callwire32"
    std::uint16_t procedure_count;         // procedures 0 .. count - 1
    std::uint16_t program_number;          // rpc_info word 1
    std::uint16_t program_version;         // rpc_info word 3
    std::uint16_t parameter_image_size;    // request of procedure 2, answer of procedure 1
    bool clears_trip_byte9;                // the trip record's last byte is handed on as 0
    std::uint16_t device_info_size;        // answer of procedure 6
    std::uint16_t label_size;              // label bytes after the u16 version
    bool type_from_label;                  // hardware type looked up from the label text
    std::uint16_t type_offset;             // else: offset of the type byte in the answer
    bool provides_slots_24_25;             // procedures 23 and 24
};

inline constexpr ZekVariant kCallwire8{"Callwire8", 23, 21, 1, 11, true, 66, 64, true, 0, false};
inline constexpr ZekVariant kCallwire32{"Callwire32", 25, 24, 1, 16, false, 52, 48, false, 50, true};

// Procedures with a meaning of their own; the others (4, 5, 7 .. 24) are
// named by their number, as the operations Read04, Write05 ... are.
enum ZekProcedure : std::uint16_t {
    kProcIdentify = 0,
    kProcReadParameter = 1,
    kProcWriteParameter = 2,
    kProcReadTripValues = 3,
    kProcReadDeviceInfo = 6,
};

// Request and answer payload lengths of one procedure. Requests without data
// carry two zero bytes; answers without data two bytes nobody reads.
struct PayloadSizes {
    std::uint16_t request;
    std::uint16_t answer;
};
inline constexpr std::uint16_t kNoDataSize = 2;

// The lengths of a procedure below the variant's procedure count.
PayloadSizes ProcedurePayloadSizes(const ZekVariant& variant, std::uint16_t procedure);

// The parameter image that travels for a 16-byte device block: Callwire32
// carries the block as it is; Callwire8 carries 11 bytes, block bytes 0..9
// then the checksum (byte 15).
void BlockToImage(const ZekVariant& variant, const std::uint8_t* block, std::uint8_t* image);
// The block from an image; Callwire8 gives bytes 10..14 as zero.
void ImageToBlock(const ZekVariant& variant, const std::uint8_t* image, std::uint8_t* block);
// Writes the bytes that an image carries into the block and leaves the
// others (Callwire8: bytes 10..14) as they are.
void StoreImage(const ZekVariant& variant, const std::uint8_t* image, std::uint8_t* block);

// Callwire8's hardware type for a device-information label: the text up to
// its first NUL, compared exactly; 0 for any text not in the table.
std::uint8_t HardwareTypeFromLabel(std::span<const char> label);

}  // namespace zek
