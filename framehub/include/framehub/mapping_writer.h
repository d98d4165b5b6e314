#pragma once
// Writes the changes of one settings key off the calling thread: callers
// hand DWORD changes over and go on; a writer thread of its own applies
// whatever has gathered in one write of the key, so that a burst of
// registrations costs one disk sync, not one each. Until a change is on
// disk, Pending() answers for it, so readers see every change at once.
// A batch that cannot be written is dropped (as a failed store would be).
//
// Threads: any caller thread; the writer thread. One mutex guards the
// pending changes; it is a leaf: nothing else is locked while it is held,
// and it is not held while the key is written.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/registry.h"

namespace framehub {

class CMappingWriter {
public:
    CMappingWriter(vlk::RegHive hive, std::string key_path);
    // Writes what is pending, then ends the writer thread.
    ~CMappingWriter();
    CMappingWriter(const CMappingWriter&) = delete;
    CMappingWriter& operator=(const CMappingWriter&) = delete;

    // Hands changes over (no number: the value is deleted); a later change
    // of a name replaces an earlier one that is not written yet.
    void Queue(std::vector<vlk::RegDwordValue> changes);
    // The change of that name that is not on disk yet: the number, or an
    // empty optional for a deletion. nullopt when none is pending.
    std::optional<std::optional<std::uint32_t>> Pending(std::string_view name) const;
    // Every pending change, for readers of the whole key.
    std::vector<vlk::RegDwordValue> AllPending() const;
    // Waits until every change handed over before has been written (or dropped).
    void Flush();

private:
    struct Change {
        vlk::RegDwordValue value;
        std::uint64_t sequence = 0;  // order of hand-over: new names are stored in it
    };

    void WriterLoop();
    void Write(const std::vector<vlk::RegDwordValue>& batch) const;

    const vlk::RegHive hive_;
    const std::string key_path_;

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;  // the writer: changes came, or the end
    std::condition_variable idle_;  // Flush: a batch is done
    std::unordered_map<std::string, Change> pending_;  // by the name as the key folds it
    std::uint64_t sequence_ = 0;  // of the latest change handed over
    bool writing_ = false;
    bool stop_ = false;
    std::thread writer_;  // started last, joined by the destructor
};

// A value name as the settings store compares it: up to a NUL, ASCII case folded.
std::string FoldedValueName(std::string_view name);

}  // namespace framehub
