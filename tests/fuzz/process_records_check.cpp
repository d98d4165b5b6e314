// What other processes leave and the kernel tells, of any bytes: the
// /proc/<pid>/stat line, a named event's creator record and a lock file's
// pid are read without fault, and what is read is what was there. A
// process may name itself anything (blanks, ')' and digits too): a stat
// line with the input as the command name still gives its own state and
// start time; a record or a pid written out reads back the same.

#include <string>

#include "fuzz_checks.h"
#include "process_records.h"

namespace fuzzcheck {

std::string CheckProcessRecords(Input input)
{
    using namespace vlk::detail;
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const auto raw = ParseProcessStat(text);
    if (raw && !((raw->state >= 'A' && raw->state <= 'Z') || (raw->state >= 'a' && raw->state <= 'z')))
        return "a stat line read with a state that is no letter";
    const auto record = ParseCreatorRecord(text);
    if (record && (record->pid <= 0 || record->start == 0))
        return "a creator record read with a pid or start time of 0";
    if (record && ParseCreatorRecord(FormatCreatorRecord(*record)).value_or(CreatorRecord{}).start != record->start)
        return "a creator record written out reads back otherwise";
    const auto holder = ParseLockHolder(text);
    if (holder && (*holder <= 0 || ParseLockHolder(std::to_string(*holder) + "\n") != holder))
        return "a lock file's pid is not what was written";

    // The input as a process's command name, with a state and start time of its own.
    const char state = input.empty() ? 'S' : static_cast<char>('A' + input[0] % 26);
    const unsigned long long start = input.size() * 7919ull + 1;
    std::string line = "4242 (" + std::string(text) + ") " + state;
    for (int field = 4; field <= 21; ++field)
        line += " " + std::to_string(field);
    line += " " + std::to_string(start) + " 23 24\n";
    const auto stat = ParseProcessStat(line);
    if (!stat || stat->state != state || stat->start != start)
        return "the command name changed what the stat line says";
    const CreatorRecord written{static_cast<long>(start % 4194304) + 1, start};
    const auto back = ParseCreatorRecord(FormatCreatorRecord(written));
    if (!back || back->pid != written.pid || back->start != written.start)
        return "a creator record does not read back";
    return {};
}

}  // namespace fuzzcheck
