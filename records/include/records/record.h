#pragma once
// One settings record: what a relay operation found, wrote and left, who
// did it, where and when, and how it ended. Plain data, no database here.
//
// Texts are kept as bytes, exactly as given (a bay name or a note may hold
// anything, also bytes that are no UTF-8); blocks are the relay's 16 bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

using Block = std::array<std::uint8_t, 16>;

enum class Operation { Read, Write, FetchFromFile, StoreToFile, TripValues };
enum class Result { Ok, Failed, ReadBackDiffers };

struct Record {
    std::string id;                  // unique, made where the record was taken (MakeRecordId)
    std::int64_t taken_utc_ms = 0;   // milliseconds since 1970-01-01 UTC
    std::int32_t utc_offset_s = 0;   // the local offset from UTC at that moment
    std::string user;                // login name
    std::string host;
    std::string port;                // the line's port, its by-id name where it has one
    std::string library;             // the device client library that answered
    std::string device_label;
    std::int32_t device_version = 0;
    std::int32_t hardware_type = 0;
    Operation operation = Operation::Read;
    std::optional<Block> as_found;   // the block before a write (or the block read)
    std::optional<Block> written;    // the block sent to the relay
    std::optional<Block> as_left;    // the block read back after a write
    std::vector<std::uint8_t> trip_values;  // the 10-byte trip record, when read
    Result result = Result::Ok;
    std::string message;
    std::string bay;
    std::string note;
    std::string file;                // the PC file a set came from or went to
};

// What a list of records is narrowed to; an empty or absent field narrows nothing.
struct Filter {
    std::string bay;                 // equal
    std::string set_name;            // part of the PC file's name
    std::string user;                // equal
    std::optional<std::int64_t> since_utc_ms;   // taken at or after
    std::optional<std::int64_t> until_utc_ms;   // taken before
    std::optional<Operation> operation;
    std::string search;              // part of the bay, note, file, label or message
    std::size_t limit = 0;           // at most this many, newest first; 0: all
    std::size_t offset = 0;          // after skipping this many (a list read page by page)
};

// A fresh id: 128 random bits as a UUID (version 4) in lower-case hex.
std::string MakeRecordId();

// A record with the time, the local offset, the user and the host of now.
Record TakenNow(Operation operation);

// The words of the stored form ("read", "write", "fetch", "store", "trip";
// "ok", "failed", "read-back-differs") and back.
std::string_view OperationWord(Operation operation);
std::optional<Operation> OperationFromWord(std::string_view word);
std::string_view ResultWord(Result result);
std::optional<Result> ResultFromWord(std::string_view word);

// "2027-01-03 20:41:07 +01:00": the local time of the record as taken.
std::string LocalTimeText(const Record& record);
// "YYYY-MM-DD" (local midnight) or "YYYY-MM-DD HH:MM[:SS]" (local time) as
// milliseconds UTC; nullopt for anything else.
std::optional<std::int64_t> ParseLocalTime(std::string_view text);

}  // namespace records
