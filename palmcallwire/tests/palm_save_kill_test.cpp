// A handheld store that is being saved when the saving process is killed is
// either the old store or the new one, never a torn mixture: a child
// process saves and renames a set in turn and is killed with SIGKILL many
// times; readers meanwhile see whole stores too.

#include <signal.h>

#include <gtest/gtest.h>

#include <cstring>

#include "palmcallwire/handheld_folder.h"
#include "palmcallwire/palm_database.h"
#include "palmcallwire/set_store.h"
#include "pdb_image.h"
#include "saved_palm_sets.h"
#include "testsupport/testsupport.h"

namespace {

// Which state (0 or 1) the file holds; -1 when it is neither.
int StateOf(const pdb_image::Bytes& bytes)
{
    palm::PalmDatabase db;
    if (palm::ParsePalmDatabase(bytes, db) != palm::PdbProblem::None)
        return -1;
    for (int version = 0; version < 2; ++version) {
        const auto expected = saved_palm_sets::State(version);
        bool same = db.records.size() == expected.size();
        for (std::size_t i = 0; same && i < expected.size(); ++i)
            same = std::memcmp(&db.records[i].set, &expected[i], sizeof expected[i]) == 0;
        if (same)
            return version;
    }
    return -1;
}

TEST(PalmStoreSave, AKilledSaveLeavesTheOldOrTheNewStoreNeverATornOne)
{
    constexpr int kKills = 40;
    testsupport::TestEnvironment env;
    testsupport::TempDir folder;
    ASSERT_EQ(palm::SetHandheldFolder(folder.path()), vlk::RegStatus::Ok);
    palm::SetStore store(folder.path());
    for (const dt_palm_set& set : saved_palm_sets::State(0))
        ASSERT_TRUE(store.Add(set).ok());
    const auto file = store.file();

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const pdb_image::Bytes before = pdb_image::Get(file);
        ASSERT_NE(StateOf(before), -1);
        testsupport::ChildProcess saver({(testsupport::BuildBin() / "palm-saver").string()});
        pdb_image::Bytes seen;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            seen = pdb_image::Get(file);
            return StateOf(seen) == -1 || seen != before;
        })) << "the saver does not save";
        ASSERT_NE(StateOf(seen), -1) << "read while saving: " << seen.size() << " bytes";

        saver.Signal(SIGKILL);
        ASSERT_EQ(saver.Wait(std::chrono::seconds(20)), 128 + SIGKILL) << "the saver ended before it was killed";
        EXPECT_NE(StateOf(pdb_image::Get(file)), -1);
    }
    // A killed save may leave its temporary file behind; the store still reads.
    std::vector<dt_palm_set> sets;
    EXPECT_TRUE(store.List(sets).ok());
    EXPECT_EQ(sets.size(), 3u);
}

}  // namespace
