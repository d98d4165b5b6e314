#pragma once
// The sets on the handheld: the set file kStoreFileName (palm_database.h)
// in the handheld's folder. A folder that is not there is no handheld; a
// folder without the file is a handheld without sets.
//
// Reads take the file as it is now. Every change is a read-modify-write of
// the whole file under an exclusive flock of the folder, and the new file
// replaces the old one atomically (temporary file, fsync, rename; see
// platform/atomic_file.h): a reader, a sync tool and the file after a crash
// see the old set list or the new one, never a mix.
//
// Threads: a store object holds only the folder's path. Each call opens
// descriptors of its own, so calls from several threads and processes may
// run at once; the folder lock serialises their changes. No Qt here.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "palmcallwire/dt_rpc_palm_zek.h"
#include "palmcallwire/palm_database.h"

namespace palm {

inline constexpr char kStoreFileName[] = "ZEK_Parameter.pdb";

// The numbers are the client's result codes (dt_rpc_palm_zek.h).
enum class StoreStatus : std::uint32_t {
    Ok = 0,
    NoHandheld = 1,   // no folder, or the folder is not there
    ReadFailed = 2,   // the set file exists but cannot be read
    Damaged = 3,      // the set file breaks the format
    NotFound = 4,     // no set of that name or index
    Exists = 5,       // a set of that name is stored already
    BadName = 6,      // a name the handheld cannot store, or a bad argument
    Full = 7,         // kMaxRecords sets are stored
    WriteFailed = 8,  // locking, writing, syncing or replacing the file failed
};

struct StoreResult {
    StoreStatus status = StoreStatus::Ok;
    PdbProblem problem = PdbProblem::None;  // what is wrong, for Damaged
    std::error_code error;                  // the system's reason, where there is one

    bool ok() const { return status == StoreStatus::Ok; }
};

// A sentence for a result ("the handheld's set file is damaged: ...").
std::string StoreResultText(const StoreResult& result);

class SetStore {
public:
    explicit SetStore(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path file() const { return folder_ / kStoreFileName; }

    // Every set, in the stored order.
    StoreResult List(std::vector<dt_palm_set>& out) const;
    // The set of that name.
    StoreResult Find(std::string_view name, dt_palm_set& out) const;
    // Appends a set under a name not stored yet.
    StoreResult Add(const dt_palm_set& set);
    // Puts the set in the place of the set named old_name: the new set is
    // written and the old one dropped in one replacement of the file. The
    // set's name may be old_name (a save) or a name not stored (a rename).
    StoreResult Replace(std::string_view old_name, const dt_palm_set& set);
    StoreResult Delete(std::string_view name);

private:
    template <typename Change>
    StoreResult Modify(Change change);

    std::filesystem::path folder_;
};

}  // namespace palm
