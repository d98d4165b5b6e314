#include "process_memory.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

// The number of the line "<field>: <value>" of a /proc file (kB for sizes).
std::optional<long> ReadNumber(const std::string& file, const std::string& field)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) != 0)
            continue;
        std::istringstream value(line.substr(field.size() + 1));
        long kib = 0;
        if (value >> kib)
            return kib;
    }
    return std::nullopt;
}

double Mib(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

}  // namespace

std::optional<ProcessMemory> ReadProcessMemory(pid_t pid)
{
    const std::string base = "/proc/" + std::to_string(pid) + "/";
    const auto rss = ReadNumber(base + "smaps_rollup", "Rss");
    const auto pss = ReadNumber(base + "smaps_rollup", "Pss");
    const auto pss_anon = ReadNumber(base + "smaps_rollup", "Pss_Anon");
    const auto peak = ReadNumber(base + "status", "VmHWM");
    const auto threads = ReadNumber(base + "status", "Threads");
    if (!rss || !pss || !peak || !threads)
        return std::nullopt;
    return ProcessMemory{*rss, *pss, pss_anon.value_or(0), *peak, *threads};
}

std::string MemoryHeader()
{
    char line[128];
    std::snprintf(line, sizeof line, "  %-32s %9s %9s %9s   (MiB)", "", "RSS", "PSS", "peak RSS");
    return line;
}

std::string MemoryRow(const std::string& name, const ProcessMemory& m)
{
    char line[128];
    std::snprintf(line, sizeof line, "  %-32s %9.2f %9.2f %9.2f", name.c_str(), Mib(m.rss_kib), Mib(m.pss_kib),
                  Mib(m.peak_rss_kib));
    return line;
}

}  // namespace bench
