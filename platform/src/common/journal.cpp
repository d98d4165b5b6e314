#include "platform/journal.h"

#include <cstdio>

namespace vlk {

Journal::Journal(std::string program, std::chrono::seconds interval, Sink sink)
    : program_(std::move(program)), interval_(interval), sink_(std::move(sink))
{
}

void Journal::Report(const std::string& kind, const std::string& text, Clock::time_point now)
{
    std::string line;
    {
        std::lock_guard guard(lock_);
        const auto [it, first] = kinds_.try_emplace(kind);
        Kind& k = it->second;
        if (!first && now - k.last < interval_) {
            ++k.held_back;
            return;
        }
        line = program_ + ": " + text;
        if (k.held_back)
            line += " (and " + std::to_string(k.held_back) + " more like it since the last line)";
        k.last = now;
        k.held_back = 0;
    }
    if (sink_) {
        sink_(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace vlk
