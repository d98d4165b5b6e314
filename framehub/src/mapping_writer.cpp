/*
 * Stores registry value changes in the background, so that a caller of Queue does not wait for the
 * file. Changes gather in one table under mutex_, keyed by folded name, and a writer thread takes
 * them as a batch, writes without the lock and removes what was stored. A running sequence number
 * ties the parts together: it tells a change from its successor, marks the last failed attempt and
 * tells Flush what to wait for.
 */
#include "framehub/mapping_writer.h"

#include <sys/stat.h>

#include <algorithm>

namespace framehub {

// Makes names that differ only in ASCII case, or after an embedded NUL, one key: "Abc\0x" and
// "ABC" both give "abc". Other bytes stay as they are.
std::string FoldedValueName(std::string_view name)
{
    std::string folded(name.substr(0, name.find('\0')));
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

std::optional<KeyFileId> KeyFileIdOf(const std::filesystem::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    // The time becomes one number of nanoseconds: 2 s and 5 ns give 2'000'000'005. The seconds are
    // widened first so that the product is computed in 64 bits.
    return KeyFileId{info.st_dev, info.st_ino, info.st_size,
                     std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

CMappingWriter::CMappingWriter(vlk::RegHive hive, std::string key_path, Reporter report)
    : hive_(hive), key_path_(std::move(key_path)), key_file_(vlk::KeyFilePath(hive, key_path_)),
      report_(std::move(report)),
      writer_(&CMappingWriter::WriterLoop, this)
{
}

CMappingWriter::~CMappingWriter()
{
    {
        // Set under the mutex, or the writer could test its condition, miss the notification and
        // sleep on while join waits.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void CMappingWriter::Queue(std::vector<vlk::RegDwordValue> changes)
{
    if (changes.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        for (auto& change : changes) {
            std::string folded = FoldedValueName(change.name);
            // A later change replaces a waiting one of the same name and gets a new number, so
            // only the newest value is written.
            pending_.insert_or_assign(std::move(folded), Change{std::move(change), ++sequence_});
        }
    }
    wake_.notify_one();
}

// An empty outer optional means that no change waits for the name; a filled one with an empty
// inner optional is a waiting change that carries no number.
std::optional<std::optional<std::uint32_t>> CMappingWriter::Pending(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    const auto found = pending_.find(FoldedValueName(name));
    if (found == pending_.end())
        return std::nullopt;
    return found->second.value.value;
}

std::vector<vlk::RegDwordValue> CMappingWriter::AllPending() const
{
    std::lock_guard lock(mutex_);
    std::vector<vlk::RegDwordValue> all;
    all.reserve(pending_.size());
    for (const auto& [folded, change] : pending_)
        all.push_back(change.value);
    return all;
}

void CMappingWriter::Flush()
{
    std::unique_lock lock(mutex_);
    // Changes queued after this point do not prolong the wait. A failed attempt that covered this
    // number ends it too, so a return does not prove that the values are stored.
    const std::uint64_t handed_over = sequence_;
    idle_.wait(lock, [&] {
        if (writing_)
            return false;
        if (failed_at_ >= handed_over)
            return true;
        for (const auto& [folded, change] : pending_) {
            if (change.sequence <= handed_over)
                return false;
        }
        return true;
    });
}

bool CMappingWriter::MayHaveWritten(const std::optional<KeyFileId>& file) const
{
    std::lock_guard lock(mutex_);
    // While a write runs the file's new identity is not known yet, so the answer is yes for any
    // file.
    return writing_ || (file && file == written_);
}

void CMappingWriter::WriterLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // After a failure only a new change (or the end) brings a new try.
        wake_.wait(lock, [&] { return stop_ || (!pending_.empty() && sequence_ > failed_at_); });
        if (pending_.empty())
            return;  // stopping, and everything is written
        std::vector<std::pair<std::uint64_t, std::string>> taken;  // sequence, folded name
        taken.reserve(pending_.size());
        for (const auto& [folded, change] : pending_)
            taken.emplace_back(change.sequence, folded);
        // Sorted by sequence number, so the batch keeps the order in which the changes were last
        // queued.
        std::sort(taken.begin(), taken.end());
        std::vector<vlk::RegDwordValue> batch;
        batch.reserve(taken.size());
        for (const auto& [sequence, folded] : taken)
            batch.push_back(pending_.at(folded).value);
        // Changes queued during the write get higher numbers: if attempt 7 fails and number 8 came
        // meanwhile, the loop tries again at once.
        const std::uint64_t attempt = sequence_;
        const bool last = stop_;
        writing_ = true;
        lock.unlock();
        const vlk::RegStatus status = Write(batch);
        Told(status);
        const auto written = status == vlk::RegStatus::Ok ? KeyFileIdOf(key_file_) : std::nullopt;
        lock.lock();
        writing_ = false;
        if (status == vlk::RegStatus::Ok) {
            written_ = written;
            failed_at_ = 0;
            // A change that came again meanwhile stays for the next batch.
            for (const auto& [sequence, folded] : taken) {
                // Taken as number 3 and queued again as 9 during the write, an entry no longer
                // matches and survives.
                const auto found = pending_.find(folded);
                if (found != pending_.end() && found->second.sequence == sequence)
                    pending_.erase(found);
            }
        } else {
            failed_at_ = attempt;
        }
        idle_.notify_all();
        if (last && status != vlk::RegStatus::Ok)
            return;  // the end: the failure is told, nothing more can be done
    }
}

vlk::RegStatus CMappingWriter::Write(const std::vector<vlk::RegDwordValue>& batch) const
{
    vlk::RegistryKey key;
    const vlk::RegStatus opened = vlk::RegistryKey::Open(hive_, key_path_, true, key);
    return opened == vlk::RegStatus::Ok ? key.WriteDwords(batch) : opened;
}

// Reports the first failure of a series only; a success arms the report again. It runs without the
// mutex held.
void CMappingWriter::Told(vlk::RegStatus status)
{
    if (status == vlk::RegStatus::Ok) {
        told_ = false;
        return;
    }
    if (told_ || !report_)
        return;
    told_ = true;
    report_(std::string("The client mappings cannot be stored (") + vlk::RegStatusText(status) +
            "); they are kept and stored with the next change.");
}

}  // namespace framehub
