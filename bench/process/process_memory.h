#pragma once
// Memory of a running process as the kernel reports it: resident and
// proportional set size from /proc/<pid>/smaps_rollup, peak resident size
// (VmHWM) and its threads from /proc/<pid>/status.

#include <sys/types.h>

#include <optional>
#include <string>

namespace bench {

struct ProcessMemory {
    long rss_kib = 0;       // resident now
    long pss_kib = 0;       // resident, shared pages divided among their users
    long pss_anon_kib = 0;  // of that, anonymous memory (the heap, stacks): what the process allocated
    long peak_rss_kib = 0;  // highest resident size since the start
    long threads = 0;       // threads now
};

// Nothing when the process is gone or the files cannot be read.
std::optional<ProcessMemory> ReadProcessMemory(pid_t pid);

// "  name   rss  pss  peak" rows in MiB.
std::string MemoryHeader();
std::string MemoryRow(const std::string& name, const ProcessMemory& m);

}  // namespace bench
