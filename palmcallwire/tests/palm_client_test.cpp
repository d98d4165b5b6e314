// The client object as the main program uses it: created by the factory,
// its folder from the user registry, its results and its buffers' bounds.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "palmcallwire/dt_rpc_palm_zek.h"
#include "palmcallwire/handheld_folder.h"
#include "palmcallwire/set_names.h"
#include "palmcallwire/set_store.h"
#include "pdb_image.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using palm::StoreStatus;

constexpr std::uint32_t Code(StoreStatus s)
{
    return static_cast<std::uint32_t>(s);
}

// Fills the whole block with first_byte, so looking at block[0] is enough to tell which set was
// read. The result of SetName is ignored, so pass only names that can be stored.
dt_palm_set Set(const std::string& name, std::uint8_t first_byte)
{
    dt_palm_set set{};
    palm::SetName(set, name);
    std::memset(set.block, first_byte, sizeof set.block);
    return set;
}

class PalmClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The client is built as a member, before its folder is set here. That works because it
        // looks the folder up on each call.
        ASSERT_TRUE(client_);
        ASSERT_EQ(palm::SetHandheldFolder(folder_.path()), vlk::RegStatus::Ok);
    }
    void PutThreeSets()
    {
        pdb_image::Put(folder_.path() / palm::kStoreFileName, pdb_image::Image(pdb_image::ThreeSets()));
    }
    std::uint16_t Count()
    {
        // Starts at a value no test expects, so a call that reports success without writing the
        // count does not pass for an empty store.
        std::uint16_t count = 0xFFFF;
        EXPECT_EQ(client_->GetSetCount(&count), 0u);
        return count;
    }
    // The index-th name as ReadSet gives it.
    std::string NameAt(std::uint16_t index)
    {
        // The buffer is left unset because it is output only for indexes from 1. Index 0 must not
        // be used here, as ReadSet would then take the buffer for a name to look up.
        char name[kPalmReadNameSize];
        dt_palm_set set;
        EXPECT_EQ(client_->ReadSet(index, name, &set), 0u);
        return name;
    }

    // Members are built in this order and destroyed in reverse, so the folder and the client exist
    // only while the test environment does.
    testsupport::TestEnvironment env_;
    testsupport::TempDir folder_;
    std::unique_ptr<dt_rpc_palm_zek> client_{CreateRpcPalmZekClient("Palm", "PALM", 102, 103)};
};

TEST(HandheldFolder, IsAnAbsolutePathInTheUserRegistry)
{
    testsupport::TestEnvironment env;
    EXPECT_EQ(palm::HandheldFolder(), std::nullopt);
    ASSERT_EQ(palm::SetHandheldFolder("/media/handheld"), vlk::RegStatus::Ok);
    EXPECT_EQ(palm::HandheldFolder(), fs::path("/media/handheld"));
    // A refused relative path leaves the earlier setting in force, as the next line checks.
    EXPECT_EQ(palm::SetHandheldFolder("relative/folder"), vlk::RegStatus::IoError);
    EXPECT_EQ(palm::HandheldFolder(), fs::path("/media/handheld"));
    ASSERT_EQ(palm::SetHandheldFolder(""), vlk::RegStatus::Ok);
    EXPECT_EQ(palm::HandheldFolder(), std::nullopt);
    EXPECT_EQ(palm::SetHandheldFolder(""), vlk::RegStatus::Ok);  // nothing to remove

    // Writing the value straight into the registry goes past the check in SetHandheldFolder, so
    // this tests that reading the setting refuses a relative path by itself.
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, palm::kSettingsKey, true, key), vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteString(palm::kFolderValue, "handheld"), vlk::RegStatus::Ok);
    EXPECT_EQ(palm::HandheldFolder(), std::nullopt) << "a relative value is no folder";
}

TEST_F(PalmClient, NoFolderOrAMissingOneIsNoHandheld)
{
    std::uint16_t count = 7;
    ASSERT_EQ(palm::SetHandheldFolder(""), vlk::RegStatus::Ok);
    EXPECT_EQ(client_->GetSetCount(&count), Code(StoreStatus::NoHandheld));
    // The path is absolute and therefore accepted as a setting, but no such folder exists. This
    // NoHandheld comes from loading the store, the one before from the missing setting.
    ASSERT_EQ(palm::SetHandheldFolder(folder_.path() / "unmounted"), vlk::RegStatus::Ok);
    EXPECT_EQ(client_->GetSetCount(&count), Code(StoreStatus::NoHandheld));
    EXPECT_EQ(client_->WriteSet(Set("x", 1)), Code(StoreStatus::NoHandheld));
    EXPECT_EQ(count, 7) << "a failed call leaves its destination";
    // The same client sees the folder once it is set: no new client needed.
    ASSERT_EQ(palm::SetHandheldFolder(folder_.path()), vlk::RegStatus::Ok);
    // A folder without a set file is an empty handheld, not an error.
    EXPECT_EQ(Count(), 0);
}

TEST_F(PalmClient, ADamagedSetFileIsNoHandheldToo)
{
    // Three bytes are fewer than a database header has, so parsing fails and the caller gets
    // Damaged, which is a different code from NoHandheld.
    pdb_image::Put(folder_.path() / palm::kStoreFileName, {1, 2, 3});
    std::uint16_t count = 0;
    EXPECT_EQ(client_->GetSetCount(&count), Code(StoreStatus::Damaged));
}

TEST_F(PalmClient, ListsAndReadsSetsByIndexAndByName)
{
    PutThreeSets();
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(NameAt(1), "Abzweig Nord");
    EXPECT_EQ(NameAt(2), "Trafo Süd");
    EXPECT_EQ(NameAt(3), "Einspeisung");

    // Index 0 makes the buffer an input: the set is looked up by this name, and the name is left
    // standing.
    char name[kPalmReadNameSize] = "Trafo Süd";
    dt_palm_set set{};
    ASSERT_EQ(client_->ReadSet(0, name, &set), 0u);
    EXPECT_EQ(set.block[0], 0x15);
    EXPECT_STREQ(name, "Trafo Süd");

    // The 0x33 filling shows whether a failed read wrote to the set. Both ways to fail are tried:
    // a name that is not there, and index 4 with only three sets.
    dt_palm_set untouched;
    std::memset(&untouched, 0x33, sizeof untouched);
    std::strcpy(name, "Fehlt");
    EXPECT_EQ(client_->ReadSet(0, name, &untouched), Code(StoreStatus::NotFound));
    EXPECT_EQ(client_->ReadSet(4, name, &untouched), Code(StoreStatus::NotFound));
    EXPECT_EQ(untouched.block[0], 0x33);
}

TEST_F(PalmClient, AReadNameStaysInside33BytesOfItsBuffer)
{
    const std::string longest(palm::kMaxNameBytes, 'n');
    ASSERT_EQ(client_->WriteSet(Set(longest, 1)), 0u);
    char name[kPalmReadNameSize];
    // The longest name has 32 bytes, so with its zero byte ReadSet writes positions 0 to 32. The
    // filling must survive from position 33 on.
    std::memset(name, 0x5A, sizeof name);
    dt_palm_set set;
    ASSERT_EQ(client_->ReadSet(1, name, &set), 0u);
    EXPECT_EQ(std::string(name), longest);
    EXPECT_EQ(name[33], 0x5A);
    EXPECT_EQ(name[34], 0x5A);
}

TEST_F(PalmClient, WriteSetAddsANewNameOnly)
{
    PutThreeSets();
    EXPECT_EQ(client_->WriteSet(Set("Einspeisung", 9)), Code(StoreStatus::Exists));
    dt_palm_set unterminated;
    // With x in every byte the name field has no zero byte, so no name can be taken from it.
    std::memset(&unterminated, 'x', sizeof unterminated);
    EXPECT_EQ(client_->WriteSet(unterminated), Code(StoreStatus::BadName));
    ASSERT_EQ(client_->WriteSet(Set("Vier", 9)), 0u);
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(NameAt(4), "Vier");
}

TEST_F(PalmClient, ReplaceSetRenamesInPlaceAndNeverOverAnotherSet)
{
    PutThreeSets();
    // A refused change returns before anything is written, so the file must be the same byte for
    // byte, including its modification time and number.
    const pdb_image::Bytes before = pdb_image::Get(folder_.path() / palm::kStoreFileName);
    EXPECT_EQ(client_->ReplaceSet("Abzweig Nord", Set("Einspeisung", 9)), Code(StoreStatus::Exists));
    EXPECT_EQ(client_->ReplaceSet("Fehlt", Set("Neu", 9)), Code(StoreStatus::NotFound));
    EXPECT_EQ(pdb_image::Get(folder_.path() / palm::kStoreFileName), before);

    ASSERT_EQ(client_->ReplaceSet("Abzweig Nord", Set("Abzweig Ost", 9)), 0u);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(NameAt(1), "Abzweig Ost");
    // Old and new name are equal here, which replaces the block and must not be reported as
    // Exists.
    ASSERT_EQ(client_->ReplaceSet("Abzweig Ost", Set("Abzweig Ost", 10)), 0u);
    char name[kPalmReadNameSize] = "Abzweig Ost";
    dt_palm_set set;
    ASSERT_EQ(client_->ReadSet(0, name, &set), 0u);
    EXPECT_EQ(set.block[0], 10);
}

TEST_F(PalmClient, DeleteSetByNameOrByIndex)
{
    PutThreeSets();
    EXPECT_EQ(client_->DeleteSet(0, "Fehlt"), Code(StoreStatus::NotFound));
    ASSERT_EQ(client_->DeleteSet(0, "Trafo Süd"), 0u);
    ASSERT_EQ(client_->DeleteSet(2, nullptr), 0u);  // now "Einspeisung"
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(NameAt(1), "Abzweig Nord");
    // One set is left, so index 2 is past the end.
    EXPECT_EQ(client_->DeleteSet(2, nullptr), Code(StoreStatus::NotFound));
}

TEST_F(PalmClient, AdaptNameWorksInItsBufferWithoutAHandheld)
{
    ASSERT_EQ(palm::SetHandheldFolder(""), vlk::RegStatus::Ok);
    char name[kPalmAdaptNameSize] = {};
    // The two bytes of the ü are at positions 31 and 32. A cut after 32 bytes would split it, so
    // AdaptName backs off by one and keeps only the 31 letters before it.
    const std::string long_name = std::string(31, 'p') + "ü.zek";
    std::strcpy(name, long_name.c_str());
    ASSERT_EQ(client_->AdaptName(name), 0u);
    EXPECT_EQ(std::string(name), std::string(31, 'p'));

    std::memset(name, 'q', sizeof name);  // no zero byte in the buffer
    EXPECT_EQ(client_->AdaptName(name), Code(StoreStatus::BadName));
    EXPECT_EQ(name[0], 'q');
}

TEST_F(PalmClient, RefusesNullPointersAndUnterminatedArguments)
{
    PutThreeSets();
    // The array is larger than the range searched for a zero byte, so it is the size limit that
    // ends the search, still inside the array.
    char unterminated[kPalmNameArgumentSize + 8];
    std::memset(unterminated, 'u', sizeof unterminated);
    char name[kPalmReadNameSize];
    std::memset(name, 'u', sizeof name);
    dt_palm_set set;
    EXPECT_EQ(client_->GetSetCount(nullptr), Code(StoreStatus::BadName));
    EXPECT_EQ(client_->ReadSet(1, nullptr, &set), Code(StoreStatus::BadName));
    EXPECT_EQ(client_->ReadSet(1, name, nullptr), Code(StoreStatus::BadName));
    // With index 0 the unterminated buffer is read as a name and refused; with index 1 its content
    // would not matter.
    EXPECT_EQ(client_->ReadSet(0, name, &set), Code(StoreStatus::BadName));
    EXPECT_EQ(client_->DeleteSet(0, nullptr), Code(StoreStatus::BadName));
    EXPECT_EQ(client_->DeleteSet(0, unterminated), Code(StoreStatus::BadName));
    EXPECT_EQ(client_->ReplaceSet(unterminated, Set("x", 1)), Code(StoreStatus::BadName));
    EXPECT_EQ(client_->AdaptName(nullptr), Code(StoreStatus::BadName));
    // The refused DeleteSet and ReplaceSet calls must have left the store as it was.
    EXPECT_EQ(Count(), 3);
}

TEST_F(PalmClient, GetStoreFileNamesTheSetFileInTheFolder)
{
    const std::string expected = (folder_.path() / palm::kStoreFileName).string();
    // Exactly the path and its zero byte fit. The second call below offers one byte less and has
    // to be refused, not given a shortened path.
    std::vector<char> buffer(expected.size() + 1);
    ASSERT_EQ(client_->GetStoreFile(buffer.data(), static_cast<std::uint32_t>(buffer.size())), 0u);
    EXPECT_EQ(std::string(buffer.data()), expected);
    EXPECT_EQ(client_->GetStoreFile(buffer.data(), static_cast<std::uint32_t>(expected.size())),
              Code(StoreStatus::BadName));
}

}  // namespace
