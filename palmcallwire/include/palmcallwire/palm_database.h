#pragma once
// The handheld's set file: a Palm database (PDB) as the device keeps it,
// every number big-endian.
//
//   offset size
//   0      32   database name, zero-terminated
//   32     2    attributes (bit 0 marks a resource database: not a set file)
//   34     2    version
//   36     4    creation date         } seconds since 1904-01-01
//   40     4    modification date     }
//   44     4    last backup date      }
//   48     4    modification number
//   52     4    app info offset       } blocks this file does not use: read
//   56     4    sort info offset      } past, written as 0
//   60     4    type "ZEKP"
//   64     4    creator "VLKZ"
//   68     4    unique id seed
//   72     4    next record list (0: none; a chained list is not read)
//   76     2    number of records n
//   78     8n   per record: offset of its data (u32), attributes (u8),
//               unique id (u24)
//   then two zero bytes, then the records, each one 45-byte dt_palm_set.
//
// The file comes from outside (a mounted or synced folder), so the reader
// checks every offset and size against the file before it reads there: the
// records must follow the record list, in order, each exactly 45 bytes up
// to the next one (the last up to the end of the file); every name must be
// terminated within its field, non-empty and unique. Anything else is a
// damaged file, reported by a PdbProblem. No Qt here.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "palmcallwire/dt_rpc_palm_zek.h"

namespace palm {

inline constexpr std::size_t kHeaderSize = 78;
inline constexpr std::size_t kRecordEntrySize = 8;
inline constexpr std::size_t kSetRecordSize = sizeof(dt_palm_set);
inline constexpr std::size_t kMaxRecords = 0xFFFF;
// The largest file a full set list makes, with room to spare; larger is damaged.
inline constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;
inline constexpr char kDatabaseType[] = "ZEKP";
inline constexpr char kDatabaseCreator[] = "VLKZ";
inline constexpr char kDefaultDatabaseName[] = "ZEK Parameter";

struct PalmRecord {
    std::uint8_t attributes = 0;
    std::uint32_t unique_id = 0;  // 24 bits
    dt_palm_set set{};
};

struct PalmDatabase {
    std::string name = kDefaultDatabaseName;  // at most 31 bytes are written
    std::uint16_t attributes = 0;
    std::uint16_t version = 0;
    std::uint32_t created = 0;  // seconds since 1904-01-01
    std::uint32_t modified = 0;
    std::uint32_t backed_up = 0;
    std::uint32_t modification_number = 0;
    std::uint32_t unique_id_seed = 0;
    std::vector<PalmRecord> records;  // in the file's order
};

enum class PdbProblem {
    None,
    TooShort,            // shorter than the header
    TooLarge,            // larger than kMaxFileSize
    ResourceDatabase,    // attribute bit 0
    WrongType,           // type or creator is not a set file's
    ChainedRecordList,   // a next record list is named
    RecordListCut,       // the record list runs past the end of the file
    RecordOutsideFile,   // a record starts inside the record list or past the end
    RecordsOutOfOrder,   // a record does not start after the one before
    WrongRecordSize,     // a record is not 45 bytes long
    NameNotTerminated,   // a set name fills its field without a zero byte
    EmptyName,
    DuplicateName,       // two sets share a name
};

// What a problem means, in a few words ("a record lies outside the file").
const char* PdbProblemText(PdbProblem problem);

// Reads a set file. Fills out only when the result is None.
PdbProblem ParsePalmDatabase(std::span<const std::uint8_t> bytes, PalmDatabase& out);

// The file of a database; its records as they are (at most kMaxRecords:
// the caller keeps to it).
std::vector<std::uint8_t> BuildPalmDatabase(const PalmDatabase& database);

// Seconds since 1904-01-01 of a time given in seconds since 1970-01-01.
std::uint32_t PalmTime(std::int64_t unix_seconds);

}  // namespace palm
