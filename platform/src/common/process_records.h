#pragma once
// The readers of what other processes leave or the kernel tells about them:
// the /proc/<pid>/stat line, the creator record of a named event's file
// ("vlk-creator <pid> <start time>") and the pid in a single-instance lock
// file. Each takes the text as read and trusts none of it.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace vlk::detail {

// What /proc/<pid>/stat tells of a process: its state (field 3, a letter)
// and its start time in clock ticks after boot (field 22). The command name in
// field 2 may hold any bytes, ')' and blanks too: the fields after it are
// found after its last ')'.
struct ProcessStat {
    char state = 0;
    unsigned long long start = 0;
};
std::optional<ProcessStat> ParseProcessStat(std::string_view stat);

// A creator record: the process id and its start time, both above 0.
struct CreatorRecord {
    long pid = 0;
    unsigned long long start = 0;
};
inline constexpr std::string_view kCreatorRecordTag = "vlk-creator ";
std::string FormatCreatorRecord(const CreatorRecord& record);
std::optional<CreatorRecord> ParseCreatorRecord(std::string_view text);

// The pid written at the start of a lock file, above 0.
std::optional<pid_t> ParseLockHolder(std::string_view text);

}  // namespace vlk::detail
