/*
 * Keeps the handheld's set list by reading and rewriting one file, with nothing cached between
 * calls. Load checks the folder, reads the file's bytes and has them parsed into a PalmDatabase;
 * List and Find answer straight from that copy without a lock. Add, Replace and Delete pass an
 * edit to Modify, which locks the folder, loads, runs the edit in memory and writes the result
 * back only if the edit returned Ok.
 */
#include "palmcallwire/set_store.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>

#include "palmcallwire/set_names.h"
#include "platform/atomic_file.h"
#include "platform/unique_fd.h"

namespace palm {
namespace {

namespace fs = std::filesystem;

// Record ids take 24 bits in the file while the seed has 32, so the seed is cut to this range
// before it serves as an id.
constexpr std::uint32_t kUniqueIdMask = 0xFFFFFF;

std::error_code LastError()
{
    // Takes errno as it stands, so call this directly after the failed call, before another one
    // can overwrite it.
    return {errno, std::generic_category()};
}

StoreResult Failed(StoreStatus status, std::error_code error = {})
{
    return {status, PdbProblem::None, error};
}

// Reads the whole set file (at most one byte more than any set file has).
StoreResult ReadBytes(const fs::path& file, std::vector<std::uint8_t>& out)
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error)
        return Failed(StoreStatus::ReadFailed, error);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Failed(StoreStatus::ReadFailed, LastError());
    // The extra byte lets the parser tell an oversized file from one at the limit: a 10 MiB file
    // is read as 4194305 bytes, one above kMaxFileSize.
    out.resize(std::min<std::uintmax_t>(size, kMaxFileSize) + 1);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A read that stops at the end of the file sets eofbit and failbit, which is the normal case
    // here: a 200-byte file meets a 201-byte buffer and gcount cuts it back to 200. Only badbit
    // means a real read error.
    if (in.bad())
        return Failed(StoreStatus::ReadFailed, std::make_error_code(std::errc::io_error));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return {};
}

// The database in the folder as it is now; no set file is an empty one
// (created 0).
StoreResult Load(const fs::path& folder, PalmDatabase& out)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return Failed(StoreStatus::NoHandheld,
                      error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    const fs::path file = folder / kStoreFileName;
    const fs::file_status status = fs::status(file, error);
    // Tested before error, because a missing file may set error too and must count as an empty
    // store, not as ReadFailed.
    if (status.type() == fs::file_type::not_found) {
        out = PalmDatabase{};
        return {};
    }
    if (error)
        return Failed(StoreStatus::ReadFailed, error);
    // Refused before opening: opening a FIFO, for instance, could block until a writer appears.
    if (!fs::is_regular_file(status))
        return Failed(StoreStatus::ReadFailed, std::make_error_code(std::errc::invalid_argument));
    std::vector<std::uint8_t> bytes;
    if (StoreResult r = ReadBytes(file, bytes); !r.ok())
        return r;
    if (const PdbProblem problem = ParsePalmDatabase(bytes, out); problem != PdbProblem::None)
        return {StoreStatus::Damaged, problem, {}};
    return {};
}

std::ptrdiff_t IndexOf(const PalmDatabase& db, std::string_view name)
{
    // NameOf gives nullopt for an unterminated field, which equals no name, so such a record is
    // never matched.
    const auto it = std::find_if(db.records.begin(), db.records.end(),
                                 [&](const PalmRecord& r) { return NameOf(r.set) == name; });
    return it == db.records.end() ? -1 : it - db.records.begin();
}

// The set as it is stored: its name zero-filled in the field, spare bytes
// zero. False for a name the handheld cannot store.
bool Normalised(const dt_palm_set& set, dt_palm_set& out, std::string& name)
{
    const auto n = NameOf(set);
    dt_palm_set clean{};
    if (!n || !SetName(clean, *n))
        return false;
    std::copy(std::begin(set.block), std::end(set.block), clean.block);
    out = clean;
    name = *n;
    return true;
}

// A fresh record id: at least the seed and above every id in use, never 0.
std::uint32_t TakeUniqueId(PalmDatabase& db)
{
    // With seed 100 and ids 1 to 3 the new id is 100 and the seed becomes 101; with seed 5 and a
    // highest id of 9 it is 10, then 11. Storing the seed keeps a just deleted set's id from being
    // handed out next.
    std::uint32_t id = std::max<std::uint32_t>(db.unique_id_seed & kUniqueIdMask, 1);
    for (const PalmRecord& r : db.records)
        id = std::max(id, (r.unique_id + 1) & kUniqueIdMask);
    db.unique_id_seed = id + 1;
    return id;
}

std::uint32_t PalmNow()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return PalmTime(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace

std::string StoreResultText(const StoreResult& result)
{
    std::string text;
    switch (result.status) {
    case StoreStatus::Ok: text = "done"; break;
    case StoreStatus::NoHandheld: text = "no handheld (its folder is not set or not there)"; break;
    case StoreStatus::ReadFailed: text = "the handheld's set file cannot be read"; break;
    case StoreStatus::Damaged:
        text = std::string("the handheld's set file is damaged: ") + PdbProblemText(result.problem);
        break;
    case StoreStatus::NotFound: text = "no such set on the handheld"; break;
    case StoreStatus::Exists: text = "a set of that name is on the handheld already"; break;
    case StoreStatus::BadName: text = "the handheld cannot store that name (1 to 32 bytes)"; break;
    case StoreStatus::Full: text = "the handheld holds as many sets as it can"; break;
    case StoreStatus::WriteFailed: text = "writing the handheld's set file failed"; break;
    }
    if (result.error)
        text += ": " + result.error.message();
    return text;
}

SetStore::SetStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

// Read, change and replace under the folder's lock; change returns Ok to
// have the file written, anything else to leave it as it was.
template <typename Change>
StoreResult SetStore::Modify(Change change)
{
    // The folder is locked rather than the set file, because the rename puts a new file in place
    // and a lock on the old one would not hold back a process opening the new one. The lock lasts
    // as long as this descriptor, which must stay open until the replacement is done.
    vlk::UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return Failed(StoreStatus::NoHandheld, LastError());
    while (::flock(folder.get(), LOCK_EX) != 0) {
        // A signal can interrupt the wait for another holder; that is no failure, so the wait
        // starts again.
        if (errno != EINTR)
            return Failed(StoreStatus::WriteFailed, LastError());
    }
    PalmDatabase db;
    // Must come after the lock: a list loaded earlier could miss another process's change and
    // overwrite it.
    if (StoreResult r = Load(folder_, db); !r.ok())
        return r;
    if (StoreResult r = change(db); !r.ok())
        return r;
    db.modified = PalmNow();
    // Zero marks a database that Load made up for a missing file, so its first write also sets the
    // creation date.
    if (db.created == 0)
        db.created = db.modified;
    ++db.modification_number;
    if (const auto failure = vlk::ReplaceFileAtomically(file(), BuildPalmDatabase(db)))
        return Failed(StoreStatus::WriteFailed, failure->error);
    return {};
}

StoreResult SetStore::List(std::vector<dt_palm_set>& out) const
{
    PalmDatabase db;
    if (StoreResult r = Load(folder_, db); !r.ok())
        return r;
    // Cleared only once loading has succeeded, so a failed call leaves the caller's list as it
    // was.
    out.clear();
    for (const PalmRecord& record : db.records)
        out.push_back(record.set);
    return {};
}

StoreResult SetStore::Find(std::string_view name, dt_palm_set& out) const
{
    PalmDatabase db;
    if (StoreResult r = Load(folder_, db); !r.ok())
        return r;
    const std::ptrdiff_t at = IndexOf(db, name);
    if (at < 0)
        return Failed(StoreStatus::NotFound);
    out = db.records[static_cast<std::size_t>(at)].set;
    return {};
}

StoreResult SetStore::Add(const dt_palm_set& set)
{
    dt_palm_set clean;
    std::string name;
    // Checked before the lock, so a bad name is reported as BadName even when there is no
    // handheld.
    if (!Normalised(set, clean, name))
        return Failed(StoreStatus::BadName);
    return Modify([&](PalmDatabase& db) {
        // Runs under the lock, so of two callers adding the same name at once the second gets
        // Exists.
        if (IndexOf(db, name) >= 0)
            return Failed(StoreStatus::Exists);
        if (db.records.size() >= kMaxRecords)
            return Failed(StoreStatus::Full);
        PalmRecord record;
        record.unique_id = TakeUniqueId(db);
        record.set = clean;
        db.records.push_back(record);
        return StoreResult{};
    });
}

StoreResult SetStore::Replace(std::string_view old_name, const dt_palm_set& set)
{
    dt_palm_set clean;
    std::string name;
    if (!Normalised(set, clean, name))
        return Failed(StoreStatus::BadName);
    return Modify([&](PalmDatabase& db) {
        const std::ptrdiff_t at = IndexOf(db, old_name);
        if (at < 0)
            return Failed(StoreStatus::NotFound);
        // A save under the same name would find its own record, hence the exemption. With sets A,
        // B and C, replacing B by D gives A, D, C, while replacing B by C returns Exists.
        if (name != old_name && IndexOf(db, name) >= 0)
            return Failed(StoreStatus::Exists);
        // Only the set is overwritten; the record keeps its position, unique id and attributes.
        db.records[static_cast<std::size_t>(at)].set = clean;
        return StoreResult{};
    });
}

StoreResult SetStore::Delete(std::string_view name)
{
    return Modify([&](PalmDatabase& db) {
        const std::ptrdiff_t at = IndexOf(db, name);
        if (at < 0)
            return Failed(StoreStatus::NotFound);
        // Later sets move up one place in the stored order. Deleting the last remaining set still
        // writes a file, with no records in it.
        db.records.erase(db.records.begin() + at);
        return StoreResult{};
    });
}

}  // namespace palm
