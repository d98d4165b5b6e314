#pragma once
// Lines for the journal (stderr, which the session's journal keeps for a
// program started by the bus) about failures that have no caller to return
// to: a call whose result nobody waits for, a worker that ended. One line a
// kind of failure at most every interval; the ones held back are counted
// into the next line of that kind. Thread-safe.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace vlk {

class Journal {
public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(const std::string& line)>;

    // Lines read "program: text"; without sink they go to stderr.
    explicit Journal(std::string program, std::chrono::seconds interval = std::chrono::seconds(10), Sink sink = {});

    // Tells text under kind, unless a line of that kind went out less than
    // the interval ago.
    void Report(const std::string& kind, const std::string& text, Clock::time_point now = Clock::now());

private:
    struct Kind {
        Clock::time_point last;
        unsigned held_back = 0;
    };

    const std::string program_;
    const std::chrono::seconds interval_;
    const Sink sink_;
    std::mutex lock_;  // guards kinds_
    std::map<std::string, Kind> kinds_;
};

}  // namespace vlk
