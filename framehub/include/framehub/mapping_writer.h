#pragma once
// Writes the changes of one settings key off the calling thread: callers
// hand DWORD changes over and go on; a writer thread of its own applies
// whatever has gathered in one write of the key, so that a burst of
// registrations costs one disk sync, not one each. Until a change is on
// disk, Pending() answers for it, so readers see every change at once.
// A batch that cannot be written (a full disk, a key that cannot be
// opened) stays pending and is tried again with the next change; the
// failure is told once, through the reporter, until a write succeeds again.
// What is still pending when the writer ends is tried once more.
//
// After each write it keeps the identity of the file it left (KeyFileId),
// so that a reader who keeps the key in memory knows that change for its own.
//
// Threads: any caller thread; the writer thread. One mutex guards the
// pending changes; it is a leaf: nothing else is locked while it is held,
// and it is not held while the key is written.

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/registry.h"

namespace framehub {

// Which file holds a key's values now: every write replaces the file, so
// another inode, size or time means that someone wrote it.
struct KeyFileId {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const KeyFileId&) const = default;
};
// Nothing when the file is missing or cannot be looked at.
std::optional<KeyFileId> KeyFileIdOf(const std::filesystem::path& file);

class CMappingWriter {
public:
    // report gets a sentence for a failed write, on the writer thread.
    using Reporter = std::function<void(const std::string& text)>;
    CMappingWriter(vlk::RegHive hive, std::string key_path, Reporter report = {});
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
    // Waits until every change handed over before has been written, or the
    // attempt that took it has failed.
    void Flush();
    // True when the key's file may be this one because of the writer: a
    // write is under way, or the last successful write left it so.
    bool MayHaveWritten(const std::optional<KeyFileId>& file) const;

private:
    struct Change {
        vlk::RegDwordValue value;
        std::uint64_t sequence = 0;  // order of hand-over: new names are stored in it
    };

    void WriterLoop();
    // One write of the batch; Ok or why not.
    vlk::RegStatus Write(const std::vector<vlk::RegDwordValue>& batch) const;
    // Tells a failure once until a write succeeds.
    void Told(vlk::RegStatus status);

    const vlk::RegHive hive_;
    const std::string key_path_;
    const std::filesystem::path key_file_;
    const Reporter report_;

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;  // the writer: changes came, or the end
    std::condition_variable idle_;  // Flush: a batch is done
    std::unordered_map<std::string, Change> pending_;  // by the name as the key folds it
    std::uint64_t sequence_ = 0;  // of the latest change handed over
    std::uint64_t failed_at_ = 0;  // sequence_ when the last write failed; 0 after a success
    bool told_ = false;            // the failure since the last success is told (writer thread only)
    std::optional<KeyFileId> written_;  // the file after the last successful write
    bool writing_ = false;
    bool stop_ = false;
    std::thread writer_;  // started last, joined by the destructor
};

// A value name as the settings store compares it: up to a NUL, ASCII case folded.
std::string FoldedValueName(std::string_view name);

}  // namespace framehub
