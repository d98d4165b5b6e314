#pragma once
// The calls a scripted server received, as texts ("ZEKAddMapping 4242 dest
// 100 101"), safe to read from the test while the server's thread writes.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace framehub_test {

class CallLog {
public:
    template <typename... Parts>
    void Record(const std::string& method, const Parts&... parts)
    {
        std::string text = method;
        ((text += " " + Text(parts)), ...);
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(text));
    }

    std::vector<std::string> Calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    int CountOf(const std::string& call) const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
    }

    // Waits (bounded) until the call has been made at least `times` times.
    bool WaitForCall(const std::string& call, int times = 1) const
    {
        return testsupport::WaitUntil([&] { return CountOf(call) >= times; });
    }

private:
    static std::string Text(const std::string& part) { return part; }
    template <typename Number>
    static std::string Text(Number part)
    {
        return std::to_string(part);
    }

    mutable std::mutex mutex_;  // guards calls_
    std::vector<std::string> calls_;
};

}  // namespace framehub_test
