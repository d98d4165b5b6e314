/*
 * Turns records into CSV text, one header line and then one line per record. Blocks and trip
 * values go out as upper-case hex, so binary data stays printable.
 */
#include "records/record_text.h"

#include "model/set_tables.h"

namespace records {
namespace {

constexpr const char* kHeader =
    "id,time,utc_ms,user,host,port,library,label,version,hardware,operation,result,message,bay,note,file,"
    "as_found,written,as_left,trip_values";
constexpr const char* kLineEnd = "\r\n";

std::string Hex(const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        // High nibble first: byte 0x3A gives "3A", so the text has exactly two digits per byte.
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0f];
    }
    return hex;
}

}  // namespace

std::string BlockHex(const std::optional<Block>& block)
{
    // A missing block gives an empty field, which stays distinct from a block of zeros.
    return block ? Hex(block->data(), block->size()) : std::string();
}

std::string RecordsCsv(const std::vector<Record>& list)
{
    std::string csv = std::string(kHeader) + kLineEnd;
    for (const Record& r : list) {
        // The order must match kHeader name for name, 20 of each; nothing checks this when it is
        // compiled.
        const std::vector<std::string> fields = {
            r.id, LocalTimeText(r), std::to_string(r.taken_utc_ms), r.user, r.host, r.port, r.library,
            r.device_label, std::to_string(r.device_version), std::to_string(r.hardware_type),
            std::string(OperationWord(r.operation)), std::string(ResultWord(r.result)), r.message, r.bay, r.note,
            r.file, BlockHex(r.as_found), BlockHex(r.written), BlockHex(r.as_left),
            Hex(r.trip_values.data(), r.trip_values.size()),
        };
        csv += vlk::CsvLine(fields);
    }
    return csv;
}

}  // namespace records
