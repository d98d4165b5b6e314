// The set file format: files written by hand from the format's table are
// read as they are meant, the writer gives the same bytes, and damaged files
// are refused with their problem, never read past their end.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "palmcallwire/palm_database.h"
#include "palmcallwire/set_names.h"
#include "pdb_image.h"

namespace {

using pdb_image::Bytes;
using palm::PdbProblem;

// EXPECT is used because ASSERT needs a function returning void. After a failed parse the caller
// goes on with the database as it was constructed.
palm::PalmDatabase Parsed(const Bytes& bytes)
{
    palm::PalmDatabase db;
    EXPECT_EQ(palm::ParsePalmDatabase(bytes, db), PdbProblem::None);
    return db;
}

TEST(PalmDatabase, ReadsTheSetsOfAFileWrittenByHand)
{
    const auto sets = pdb_image::ThreeSets();
    const palm::PalmDatabase db = Parsed(pdb_image::Image(sets));
    EXPECT_EQ(db.name, "ZEK Parameter");
    EXPECT_EQ(db.version, 1);
    // The two times differ in their last digit, so a reader that mixed up the fields would be
    // noticed.
    EXPECT_EQ(db.created, 0xB0000001u);
    EXPECT_EQ(db.modified, 0xB0000002u);
    EXPECT_EQ(db.modification_number, 9u);
    EXPECT_EQ(db.unique_id_seed, 100u);
    ASSERT_EQ(db.records.size(), 3u);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(sets[i].name);
        EXPECT_EQ(palm::NameOf(db.records[i].set), sets[i].name);
        EXPECT_EQ(std::memcmp(db.records[i].set.block, sets[i].block.data(), 8), 0);
        // The ids in the image run from 1 while the records are counted from 0.
        EXPECT_EQ(db.records[i].unique_id, i + 1);
    }
}

TEST(PalmDatabase, WritesTheBytesOfTheFormat)
{
    // Reading an image and writing it back must give the same bytes, for three sets and for none.
    // BuildPalmDatabase writes the times and the modification number it is given; advancing them
    // is left to SetStore::Modify.
    for (const auto& sets : {pdb_image::ThreeSets(), std::vector<pdb_image::Set>{}}) {
        SCOPED_TRACE(sets.size());
        const Bytes image = pdb_image::Image(sets);
        EXPECT_EQ(palm::BuildPalmDatabase(Parsed(image)), image);
    }
}

TEST(PalmDatabase, AnEmptyDatabaseHasNoSetsWithOrWithoutTheGap)
{
    Bytes image = pdb_image::Image({});
    EXPECT_TRUE(Parsed(image).records.empty());
    // Cutting the image back to the bare header removes the bytes that follow the empty record
    // list. Both forms have to be read as a store without sets.
    image.resize(pdb_image::kHeaderSize);
    EXPECT_TRUE(Parsed(image).records.empty());
}

TEST(PalmDatabase, PalmTimeCountsFrom1904)
{
    // From 1904 to 1970 there are 66 years with 17 leap days, which makes 24107 days of 86400
    // seconds, or 2082844800. The second sum, 3782844800, no longer fits a signed 32-bit number
    // but does fit an unsigned one.
    EXPECT_EQ(palm::PalmTime(0), 2082844800u);
    EXPECT_EQ(palm::PalmTime(1700000000), 2082844800u + 1700000000u);
}

// One way to spoil a good image: a label for the trace, the edit, and the problem the parser has
// to report for it.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    PdbProblem problem;
};

TEST(PalmDatabase, RefusesDamagedFiles)
{
    using pdb_image::EntryAt;
    using pdb_image::PutBe;
    using pdb_image::RecordAt;
    // Start of record i in an image of three records, which is also where its name begins.
    const auto name_at = [](std::size_t i) { return RecordAt(3, i); };
    // Each case makes one edit to an otherwise good image, so that the intended check is the one
    // that refuses it. Small shifts matter: pointing the second entry one byte before the first
    // record puts the records out of order, while pointing it one byte before its own record only
    // leaves the first record a byte short, which is a wrong size.
    const Damage cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, PdbProblem::TooShort},
        {"header cut by one byte", [](Bytes& b) { b.resize(77); }, PdbProblem::TooShort},
        {"larger than any set file", [](Bytes& b) { b.resize(palm::kMaxFileSize + 1); }, PdbProblem::TooLarge},
        {"resource database", [](Bytes& b) { b[33] |= 1; }, PdbProblem::ResourceDatabase},
        {"other type", [](Bytes& b) { std::memcpy(&b[60], "DATA", 4); }, PdbProblem::WrongType},
        {"other creator", [](Bytes& b) { std::memcpy(&b[64], "memo", 4); }, PdbProblem::WrongType},
        {"second record list", [](Bytes& b) { PutBe(b, 72, 0x200, 4); }, PdbProblem::ChainedRecordList},
        {"count beyond the list", [](Bytes& b) { PutBe(b, 76, 0xFFFF, 2); }, PdbProblem::RecordListCut},
        {"record offset past the end", [](Bytes& b) { PutBe(b, EntryAt(2), 0xFFFFFFF0, 4); },
         PdbProblem::RecordOutsideFile},
        {"record inside the record list", [](Bytes& b) { PutBe(b, EntryAt(0), 80, 4); },
         PdbProblem::RecordOutsideFile},
        {"records out of order", [&](Bytes& b) { PutBe(b, EntryAt(1), static_cast<std::uint32_t>(name_at(0)) - 1, 4); },
         PdbProblem::RecordsOutOfOrder},
        {"records overlapping", [&](Bytes& b) { PutBe(b, EntryAt(1), static_cast<std::uint32_t>(name_at(1)) - 1, 4); },
         PdbProblem::WrongRecordSize},
        {"last record cut", [](Bytes& b) { b.pop_back(); }, PdbProblem::WrongRecordSize},
        {"bytes after the last record", [](Bytes& b) { b.push_back(0); }, PdbProblem::WrongRecordSize},
        {"name fills its field", [&](Bytes& b) { std::memset(&b[name_at(1)], 'x', 33); },
         PdbProblem::NameNotTerminated},
        {"empty name", [&](Bytes& b) { b[name_at(2)] = 0; }, PdbProblem::EmptyName},
        {"two sets of one name", [&](Bytes& b) { std::memcpy(&b[name_at(2)], &b[name_at(0)], 33); },
         PdbProblem::DuplicateName},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh image for each case keeps one edit from showing up in the next.
        Bytes image = pdb_image::Image(pdb_image::ThreeSets());
        c.apply(image);
        palm::PalmDatabase untouched;
        // The marker and the empty record list show that a refused file leaves the destination as
        // it was, with no records read half way.
        untouched.name = "untouched";
        EXPECT_EQ(palm::ParsePalmDatabase(image, untouched), c.problem);
        EXPECT_EQ(untouched.name, "untouched");
        EXPECT_TRUE(untouched.records.empty());
        // A problem without a text of its own would come out as the fallback wording.
        EXPECT_STRNE(palm::PdbProblemText(c.problem), "unknown problem");
    }
}

// A file cut at any length is refused, and the reader stays inside it: each
// prefix is a copy of its own, so reading past its end is seen by the
// sanitizer builds.
TEST(PalmDatabase, EveryTruncatedFileIsRefused)
{
    const Bytes image = pdb_image::Image(pdb_image::ThreeSets());
    // Lengths run from 0 to one less than the full size, so the whole image, which is valid, is
    // left out.
    for (std::size_t length = 0; length < image.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        palm::PalmDatabase db;
        // Which problem is reported depends on where the cut falls, so the test asks only that
        // there is one.
        EXPECT_NE(palm::ParsePalmDatabase(prefix, db), PdbProblem::None);
    }
}

}  // namespace
