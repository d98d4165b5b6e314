// The set store on a real folder: no folder is no handheld, changes are
// whole replacements of the file, refused changes leave it as it was, and
// writers in several threads lose nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "palmcallwire/set_names.h"
#include "palmcallwire/set_store.h"
#include "pdb_image.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using palm::StoreStatus;
using pdb_image::Bytes;

// Gives the block eight different bytes, so a shifted or swapped byte shows: first_byte 0x20
// yields 0x20 to 0x27. The result of SetName is ignored; since the set starts zeroed, an empty
// name still reaches the store as an all-zero field.
dt_palm_set Set(const std::string& name, std::uint8_t first_byte)
{
    dt_palm_set set{};
    palm::SetName(set, name);
    for (std::size_t i = 0; i < sizeof set.block; ++i)
        set.block[i] = static_cast<std::uint8_t>(first_byte + i);
    return set;
}

// GoogleTest builds a new fixture for each test, so each one starts with a folder of its own and
// no set file in it.
class SetStoreTest : public ::testing::Test {
protected:
    // Uses EXPECT because ASSERT can't be used in a function that returns a value. A name without
    // terminator appears as "?", so the number of sets still comes out right.
    std::vector<std::string> Names()
    {
        std::vector<dt_palm_set> sets;
        EXPECT_EQ(store_.List(sets).status, StoreStatus::Ok);
        std::vector<std::string> names;
        for (const dt_palm_set& s : sets)
            names.push_back(palm::NameOf(s).value_or("?"));
        return names;
    }
    // Bypasses the store and writes behind its back: store_ already exists by now, so the tests
    // rely on it reading the file at each call.
    void PutThreeSets() { pdb_image::Put(store_.file(), pdb_image::Image(pdb_image::ThreeSets())); }
    Bytes File() { return pdb_image::Get(store_.file()); }

    testsupport::TempDir dir_;
    // Must stay below dir_, since members are initialised in order of declaration and this one
    // takes its path from dir_.
    palm::SetStore store_{dir_.path()};
};

TEST(SetStore, AFolderThatIsNotThereIsNoHandheldAndIsNotCreated)
{
    testsupport::TempDir dir;
    palm::SetStore store(dir.path() / "unmounted");
    std::vector<dt_palm_set> sets;
    dt_palm_set found;
    EXPECT_EQ(store.List(sets).status, StoreStatus::NoHandheld);
    EXPECT_EQ(store.Find("x", found).status, StoreStatus::NoHandheld);
    EXPECT_EQ(store.Add(Set("x", 1)).status, StoreStatus::NoHandheld);
    EXPECT_EQ(store.Delete("x").status, StoreStatus::NoHandheld);
    // Checked after Add, the one call that might have been tempted to create the folder.
    EXPECT_FALSE(fs::exists(dir.path() / "unmounted"));
    EXPECT_NE(palm::StoreResultText(store.List(sets)).find("no handheld"), std::string::npos);
}

TEST_F(SetStoreTest, AFolderWithoutTheFileHoldsNoSetsUntilTheFirstIsAdded)
{
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(fs::exists(store_.file()));
    ASSERT_TRUE(store_.Add(Set("Neu", 0x20)).ok());
    EXPECT_EQ(Names(), std::vector<std::string>{"Neu"});
    // The record in the file: name, the block bytes at 33..40, zero at 41..44.
    const Bytes file = File();
    // RecordAt(1, 1) is the place just behind the only record, and so the expected file size: 78 +
    // 8 + 2 + 45 = 133 bytes.
    ASSERT_EQ(file.size(), pdb_image::RecordAt(1, 1));
    const std::size_t at = pdb_image::RecordAt(1, 0);
    // Building the string from a pointer stops at the first zero, so this also checks that the
    // name is terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[at])), "Neu");
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(file[at + 33 + i], 0x20 + i);
    EXPECT_EQ(Bytes(file.begin() + at + 41, file.end()), Bytes(4, 0));
}

TEST_F(SetStoreTest, ReadsTheSetsOfAFileMadeByHand)
{
    PutThreeSets();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Abzweig Nord", "Trafo Süd", "Einspeisung"}));
    dt_palm_set found;
    ASSERT_TRUE(store_.Find("Trafo Süd", found).ok());
    EXPECT_EQ(found.block[0], 0x15);
    // Lookup compares names exactly; a difference in case alone is a different set.
    EXPECT_EQ(store_.Find("trafo süd", found).status, StoreStatus::NotFound);
}

TEST_F(SetStoreTest, StoresNamesAndBlocksOnlyAndCleansTheRest)
{
    dt_palm_set dirty;
    std::memset(&dirty, 0x77, sizeof dirty);
    // Seven bytes are the six letters and the terminator, so the checks for cleaned bytes start at
    // index 7.
    std::memcpy(dirty.name, "Sauber", 7);  // 0x77 behind the zero byte
    ASSERT_TRUE(store_.Add(dirty).ok());
    dt_palm_set stored;
    ASSERT_TRUE(store_.Find("Sauber", stored).ok());
    for (std::size_t i = 7; i < sizeof stored.name; ++i)
        EXPECT_EQ(stored.name[i], 0) << i;
    EXPECT_EQ(stored.block[7], 0x77);
    EXPECT_EQ(Bytes(stored.spare, stored.spare + 4), Bytes(4, 0));
}

TEST_F(SetStoreTest, RefusedChangesLeaveTheFileAsItWas)
{
    PutThreeSets();
    // Has no zero byte anywhere, so its name field has no end within its bounds.
    dt_palm_set unterminated;
    std::memset(&unterminated, 'x', sizeof unterminated);
    struct Case {
        const char* what;
        // Held as a function so that the change runs inside the loop, after the untouched file has
        // been read into before.
        std::function<palm::StoreResult()> change;
        StoreStatus status;
    };
    const Case cases[] = {
        {"add an existing name", [&] { return store_.Add(Set("Einspeisung", 1)); }, StoreStatus::Exists},
        {"add an empty name", [&] { return store_.Add(Set("", 1)); }, StoreStatus::BadName},
        {"add a name without terminator", [&] { return store_.Add(unterminated); }, StoreStatus::BadName},
        {"rename to an existing name", [&] { return store_.Replace("Abzweig Nord", Set("Trafo Süd", 1)); },
         StoreStatus::Exists},
        {"replace a set that is not there", [&] { return store_.Replace("Fehlt", Set("Fehlt", 1)); },
         StoreStatus::NotFound},
        {"delete a set that is not there", [&] { return store_.Delete("Fehlt"); }, StoreStatus::NotFound},
    };
    const Bytes before = File();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.change().status, c.status);
        // Compares the whole file, so a refused change may not touch the header's modification
        // number or date either.
        EXPECT_EQ(File(), before);
    }
}

TEST_F(SetStoreTest, SaveAndRenameKeepTheSetsPlaceAndDeleteRemovesIt)
{
    PutThreeSets();
    // The new name is already in the store, but it belongs to the set being replaced, so this is a
    // plain save and not Exists.
    ASSERT_TRUE(store_.Replace("Trafo Süd", Set("Trafo Süd", 0x40)).ok());
    dt_palm_set saved;
    ASSERT_TRUE(store_.Find("Trafo Süd", saved).ok());
    EXPECT_EQ(saved.block[0], 0x40);

    ASSERT_TRUE(store_.Replace("Trafo Süd", Set("Trafo West", 0x50)).ok());
    // The renamed set stays second; a delete followed by an add would have moved it to the end.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Abzweig Nord", "Trafo West", "Einspeisung"}));
    ASSERT_TRUE(store_.Find("Trafo West", saved).ok());
    EXPECT_EQ(saved.block[0], 0x50);

    ASSERT_TRUE(store_.Delete("Abzweig Nord").ok());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Trafo West", "Einspeisung"}));
}

TEST_F(SetStoreTest, EachChangeCountsInTheHeaderAndNewSetsGetFreshIds)
{
    PutThreeSets();  // modification number 9, seed 100, ids 1..3
    ASSERT_TRUE(store_.Add(Set("Vier", 1)).ok());
    palm::PalmDatabase db;
    ASSERT_EQ(palm::ParsePalmDatabase(File(), db), palm::PdbProblem::None);
    EXPECT_EQ(db.modification_number, 10u);
    // The creation date is carried over from the old file, while the modification date must move
    // past the fixed value in the image.
    EXPECT_EQ(db.created, 0xB0000001u);
    EXPECT_GT(db.modified, 0xB0000002u);
    ASSERT_EQ(db.records.size(), 4u);
    // The new record takes the seed as its id, 100 and not 4 as the next after ids 1 to 3, and the
    // seed then moves to 101 so that the next set gets another id.
    EXPECT_EQ(db.records[3].unique_id, 100u);
    EXPECT_EQ(db.unique_id_seed, 101u);
}

TEST_F(SetStoreTest, ADamagedFileIsReportedAndNeverWrittenOver)
{
    Bytes damaged = pdb_image::Image(pdb_image::ThreeSets());
    // One byte less leaves the last record with 44 bytes instead of 45, while the header and the
    // entries stay intact.
    damaged.pop_back();
    pdb_image::Put(store_.file(), damaged);
    std::vector<dt_palm_set> sets;
    const palm::StoreResult read = store_.List(sets);
    EXPECT_EQ(read.status, StoreStatus::Damaged);
    EXPECT_EQ(read.problem, palm::PdbProblem::WrongRecordSize);
    EXPECT_EQ(palm::StoreResultText(read), "the handheld's set file is damaged: a record is not 45 bytes long");
    // A change starts from the sets already in the file, so it must stop when they can't be read;
    // writing anyway would replace the user's sets with the new one alone.
    EXPECT_EQ(store_.Add(Set("Neu", 1)).status, StoreStatus::Damaged);
    EXPECT_EQ(File(), damaged);
}

TEST_F(SetStoreTest, ASetFileThatIsAFolderCannotBeRead)
{
    // Something exists at the path but can't be read as a file. That must not pass for a missing
    // file, which counts as an empty store.
    fs::create_directory(store_.file());
    std::vector<dt_palm_set> sets;
    EXPECT_EQ(store_.List(sets).status, StoreStatus::ReadFailed);
    EXPECT_EQ(store_.Add(Set("Neu", 1)).status, StoreStatus::ReadFailed);
}

TEST_F(SetStoreTest, AFullStoreTakesNoMoreSets)
{
    std::vector<pdb_image::Set> sets(palm::kMaxRecords);
    // Every name is different, so the Add below can be refused only for lack of room, not for its
    // name.
    for (std::size_t i = 0; i < sets.size(); ++i)
        sets[i].name = "S" + std::to_string(i);
    pdb_image::Put(store_.file(), pdb_image::Image(sets));
    EXPECT_EQ(store_.Add(Set("Eins zu viel", 1)).status, StoreStatus::Full);
    // Replacing needs no further record, so a full store still accepts a save or a rename.
    EXPECT_TRUE(store_.Replace("S0", Set("Umbenannt", 1)).ok());
}

// Each call locks the folder through a descriptor of its own, so writers in
// two threads exclude each other as writers in two processes do.
TEST_F(SetStoreTest, WritersInSeveralThreadsLoseNoSet)
{
    constexpr int kPerThread = 40;
    // The tag keeps the names of the two threads apart, a0 to a39 and b0 to b39, so no Add can
    // fail with Exists.
    auto writer = [&](char tag) {
        palm::SetStore store(dir_.path());
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_TRUE(store.Add(Set(std::string(1, tag) + std::to_string(i), 1)).ok());
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    // Add reads the file, changes it and writes it back. If two of these overlapped, the later
    // write would drop the other's set and fewer than 80 would remain, even though each Add had
    // reported success.
    EXPECT_EQ(Names().size(), 2u * kPerThread);
}

}  // namespace
