#pragma once
// Records as text for other programs: comma-separated values of a list
// (zekctl records export, the records window's export) and blocks as hex.

#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

namespace records {

// "0A1B..." (32 hex digits), "" for no block.
std::string BlockHex(const std::optional<Block>& block);

// A header line and one line per record, fields quoted where they must be,
// lines ending in "\r\n": id, time (local, with its offset), utc_ms, user,
// host, port, library, label, version, hardware, operation, result,
// message, bay, note, file, as_found, written, as_left, trip_values.
std::string RecordsCsv(const std::vector<Record>& list);

}  // namespace records
