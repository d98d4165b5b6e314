// ParsePalmDatabase on arbitrary bytes: a refused file leaves the target as
// it was; an accepted one keeps the name rules (terminated, 1..32 bytes,
// unique), and written out again it reads back the same.

#include <cstring>
#include <set>

#include "fuzz_checks.h"
#include "palmcallwire/palm_database.h"
#include "palmcallwire/set_names.h"

namespace fuzzcheck {

namespace {

// Returns an empty string when every name passes, otherwise the first fault found;
// CheckPalmDatabase hands that text on unchanged.
std::string CheckNames(const palm::PalmDatabase& db)
{
    std::set<std::string> names;
    for (const palm::PalmRecord& record : db.records) {
        const auto name = palm::NameOf(record.set);
        if (!name || !palm::IsStorableName(*name))
            return "an accepted set has a name the handheld cannot store";
        if (!names.insert(*name).second)
            return "an accepted file holds one name twice";
    }
    return {};
}

// Records must match in order, not just as a collection. The memcmp takes in every byte of the
// set, so bytes after a name's terminator count too.
bool SameRecords(const palm::PalmDatabase& a, const palm::PalmDatabase& b)
{
    if (a.records.size() != b.records.size())
        return false;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const palm::PalmRecord& x = a.records[i];
        const palm::PalmRecord& y = b.records[i];
        if (x.attributes != y.attributes || x.unique_id != y.unique_id ||
            std::memcmp(&x.set, &y.set, sizeof x.set) != 0)
            return false;
    }
    return true;
}

}  // namespace

std::string CheckPalmDatabase(Input input)
{
    palm::PalmDatabase db;
    // A name that is not the default, next to an empty record list, makes a write to either field
    // show up after a refusal.
    db.name = "untouched";
    if (palm::ParsePalmDatabase(input, db) != palm::PdbProblem::None)
        return db.name == "untouched" && db.records.empty() ? std::string() : "a refused file changed the target";
    if (const std::string fault = CheckNames(db); !fault.empty())
        return fault;
    const std::vector<std::uint8_t> written = palm::BuildPalmDatabase(db);
    palm::PalmDatabase again;
    if (palm::ParsePalmDatabase(written, again) != palm::PdbProblem::None)
        return "a file written from an accepted one is refused";
    // Only the first 31 characters of the name are expected back: a name of 40 comes back as 31, a
    // shorter one whole.
    if (!SameRecords(db, again) || again.modification_number != db.modification_number ||
        again.unique_id_seed != db.unique_id_seed || again.name != db.name.substr(0, 31))
        return "an accepted file changed through write and read";
    // Comparing the bytes also catches differences that the parser does not report in its fields.
    if (palm::BuildPalmDatabase(again) != written)
        return "writing is not stable";
    return {};
}

}  // namespace fuzzcheck
