// The mappings kept in the user hive: the default, first use of a name,
// pinned values, invalid values, and changes of the default.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <mutex>

#include "hub_fixture.h"

namespace framehub_test {
namespace {

using framehub::CMappingStore;

// Gives the tests direct access to the keys the hub reads and writes, so that they can seed values
// before or after StartHub and compare what ends up on disk.
class MappingRulesTest : public HubFixture {
protected:
    // A failed open is recorded but does not end the test, because EXPECT_EQ is not fatal; the
    // caller then works with a key that is not open.
    vlk::RegistryKey Key(const char* path)
    {
        vlk::RegistryKey key;
        EXPECT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, path, true, key), vlk::RegStatus::Ok);
        return key;
    }
    vlk::RegistryKey Mappings() { return Key(CMappingStore::kClientMappingKey); }

    // The value on disk, once the hub's writer has written what it holds.
    std::optional<std::uint32_t> Stored(const std::string& name)
    {
        // Registrations leave their writes to the hub's writer, so without this flush the read
        // below could see the older value. With no hub running, the disk is read as it is.
        if (core_)
            core_->FlushStoredMappings();
        std::uint32_t value = 0;
        // A missing value gives nullopt, not 0, so a comparison with 0u proves that a zero was
        // really stored.
        if (Mappings().ReadDword(name, value) != vlk::RegStatus::Ok)
            return std::nullopt;
        return value;
    }
};

TEST_F(MappingRulesTest, TheDefaultIsReadAtStartAndInvalidValuesReadAsNoServer)
{
    struct Case {
        std::uint32_t stored;
        std::int16_t expected;
    };
    for (const Case c : {Case{6, 6}, Case{10, 10}, Case{11, 0}, Case{0xFFFFFFFF, 0}}) {
        SCOPED_TRACE(c.stored);
        // Written before StartHub, since the default is read at start. 10 is the last index
        // accepted; 11 and 0xFFFFFFFF both read as 0, the latter not as -1.
        Key(CMappingStore::kHubKey).WriteDword(CMappingStore::kDefaultValue, c.stored);
        StartHub();
        EXPECT_EQ(core_->GetDefaultMapping(), c.expected);
        // The hub must go before the next case, so that the next StartHub reads the new value.
        core_.reset();
    }
}

TEST_F(MappingRulesTest, ANameSeenFirstFollowsTheDefaultAndStoresItNextTime)
{
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(6));
    ASSERT_TRUE(core_->CDNewClient(owner, 1, "alpha"));
    EXPECT_EQ(ServerIndexOf(1), 6);
    // The client is served by 6 already, while the stored 0 only marks the name as seen.
    EXPECT_EQ(Stored("alpha"), 0u);

    ASSERT_TRUE(core_->CDRemClient(owner, 1));
    // This second registration finds the 0, resolves it to the default and writes 6 in its place.
    ASSERT_TRUE(core_->CDNewClient(owner, 1, "alpha"));
    EXPECT_EQ(ServerIndexOf(1), 6);
    EXPECT_EQ(Stored("alpha"), 6u);
}

TEST_F(MappingRulesTest, StoredValuesDecideTheServerAndInvalidOnesAreDeleted)
{
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(6));
    // These values have to be written after SetDefaultMapping, which rewrites unpinned ones:
    // "stored" would otherwise be 6 instead of 2 before its client registers.
    Mappings().WriteDword("pinned", CMappingStore::kPinned | 3);
    Mappings().WriteDword("stored", 2);
    Mappings().WriteDword("too big", 12);
    Mappings().WriteDword("pinned too big", CMappingStore::kPinned | 12);
    Mappings().WriteString("text", "6");

    struct Case {
        const char* name;
        int server;
        std::uint32_t stored_after;
    };
    // A value combines an index with the kPinned flag. Index 12 is outside the table with or
    // without the flag, and a string is no number, so those three names are treated like new ones:
    // server 6 now, 0 stored.
    const Case cases[] = {
        {"pinned", 3, CMappingStore::kPinned | 3},
        {"stored", 2, 2},
        {"too big", 6, 0},
        {"pinned too big", 6, 0},
        {"text", 6, 0},
    };
    std::int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(core_->CDNewClient(owner, id, c.name));
        EXPECT_EQ(ServerIndexOf(id), c.server);
        EXPECT_EQ(Stored(c.name), c.stored_after);
        ++id;
    }
}

TEST_F(MappingRulesTest, ANewDefaultRewritesTheValuesThatAreNotPinned)
{
    Mappings().WriteDword("pinned", CMappingStore::kPinned | 3);
    // The flag alone is index 0 pinned, which differs from a plain 0: the new default must leave
    // it as it is, while "following" becomes 6.
    Mappings().WriteDword("pinned to default", CMappingStore::kPinned);
    Mappings().WriteDword("loose", 5);
    Mappings().WriteDword("following", 0);
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(6));

    EXPECT_EQ(Stored("pinned"), CMappingStore::kPinned | 3);
    EXPECT_EQ(Stored("pinned to default"), CMappingStore::kPinned);
    EXPECT_EQ(Stored("loose"), 6u);
    EXPECT_EQ(Stored("following"), 6u);
    std::uint32_t stored_default = 0;
    ASSERT_EQ(Key(CMappingStore::kHubKey).ReadDword(CMappingStore::kDefaultValue, stored_default), vlk::RegStatus::Ok);
    EXPECT_EQ(stored_default, 6u);
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(MappingRulesTest, SetDefaultMappingWithThePresentDefaultTouchesNothing)
{
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(6));
    EXPECT_EQ(host_.hides, 1) << "leaving \"No server\" hides the window";
    // Changed behind the hub's back as a probe: if the next call rewrote the mappings, this 5
    // would turn into 6.
    Mappings().WriteDword("loose", 5);
    const int refreshes = host_.refreshes;

    EXPECT_TRUE(core_->SetDefaultMapping(6));
    EXPECT_EQ(Stored("loose"), 5u);
    EXPECT_EQ(host_.refreshes, refreshes);

    // A real change does rewrite the probe, which shows that the 5 above survived because nothing
    // was done.
    EXPECT_TRUE(core_->SetDefaultMapping(3));
    EXPECT_EQ(Stored("loose"), 3u);
    EXPECT_EQ(host_.hides, 1) << "from 6 to 3 the window stays";
}

TEST_F(MappingRulesTest, ADefaultOutsideTheServerTableIsRefused)
{
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(6));
    // 11 is the first index past the table, -1 lies below it and 32767 is the largest
    // std::int16_t. A refusal has to leave the default at 6.
    for (const std::int16_t index : {std::int16_t{11}, std::int16_t{-1}, std::int16_t{32767}}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(core_->SetDefaultMapping(index));
        EXPECT_EQ(core_->GetDefaultMapping(), 6);
    }
    EXPECT_TRUE(core_->CDNewClient(owner, 1, "alpha"));
    EXPECT_EQ(ServerIndexOf(1), 6);
}

TEST_F(MappingRulesTest, AnyClientNameKeepsAValueOfItsOwn)
{
    // Client names come from other processes and become value names.
    const std::vector<std::string> names = {"a=b", "line\nbreak", "[section]", "x\r\nDefault_Mapping=3", " spaced "};
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(6));
    // Two rounds prove that a name is found again under the same spelling: round 0 stores 0, round
    // 1 finds it and stores 6. A name altered on its way to disk would look new again and give 0.
    for (int round = 0; round < 2; ++round) {
        std::int32_t id = 1;
        for (const auto& name : names) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(core_->CDNewClient(owner, id, name));
            EXPECT_EQ(Stored(name), round == 0 ? 0u : 6u);
            ASSERT_TRUE(core_->CDRemClient(owner, id++));
        }
    }
    // The value names must match exactly, so a line break or "=" in a name has neither split it
    // nor added another value. Both lists are sorted because the order of enumeration is not part
    // of the test.
    std::vector<std::string> stored;
    ASSERT_EQ(Mappings().EnumValueNames(stored), vlk::RegStatus::Ok);
    std::sort(stored.begin(), stored.end());
    auto expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
    std::uint32_t stored_default = 0;
    ASSERT_EQ(Key(CMappingStore::kHubKey).ReadDword(CMappingStore::kDefaultValue, stored_default), vlk::RegStatus::Ok);
    EXPECT_EQ(stored_default, 6u);
}

// A disk that cannot take the write: a folder where the key's new file goes.
TEST_F(MappingRulesTest, ADefaultThatCannotBeStoredHoldsForThisRunAndSaysSo)
{
    Key(CMappingStore::kHubKey).WriteDword(CMappingStore::kDefaultValue, 3);
    const auto blocker = env_.user_registry() / "software" / "vlk" / "vlk_framehub" / "@values.ini.new";
    StartHub();
    // The folder is put in place only after the hub has started and read 3. create_directory makes
    // just the last part of the path, so the key's own folder must exist by then.
    ASSERT_TRUE(std::filesystem::create_directory(blocker));

    EXPECT_FALSE(core_->SetDefaultMapping(6));
    EXPECT_EQ(core_->GetDefaultMapping(), 6) << "the running hub uses it all the same";
    ASSERT_TRUE(core_->CDNewClient(owner, 1, "alpha"));
    EXPECT_EQ(ServerIndexOf(1), 6);
    // Unlike a repeated default that is already stored, this one may not be answered as "nothing
    // to do": the disk still holds 3.
    EXPECT_FALSE(core_->SetDefaultMapping(6)) << "asked again, it is tried again";

    core_.reset();
    StartHub();
    EXPECT_EQ(core_->GetDefaultMapping(), 3) << "the stored default is the old one";

    std::filesystem::remove(blocker);
    EXPECT_TRUE(core_->SetDefaultMapping(6));
    core_.reset();
    StartHub();
    EXPECT_EQ(core_->GetDefaultMapping(), 6);
}

// The key held by another writer stands for a disk that takes its time.
TEST_F(MappingRulesTest, RegistrationsNeverWaitForTheDisk)
{
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(6));
    // Called for its effect alone: the key's folder has to exist before it can be opened below.
    Mappings();
    const auto folder = env_.user_registry() / "software" / "vlk" / "vlk_framehub" / "clientmapping";
    const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The exclusive lock on the key's folder keeps the hub's writer waiting until the descriptor
    // is closed.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // Runs on another thread so that a blocked registration shows up as a timeout and does not
    // hang the test.
    auto registered = std::async(std::launch::async, [&] {
        bool all = true;
        // The call stands left of &&, so all 50 clients are registered even if an earlier one
        // fails.
        for (std::int32_t id = 1; id <= 50; ++id)
            all = core_->CDNewClient(owner, id, "client " + std::to_string(id)) && all;
        return all;
    });
    // The lock must be released before the assertion that follows: the future's destructor waits
    // for its task, so leaving the test with the lock held could block forever.
    const bool returned = registered.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    ::close(held);  // lets the writer go on, whatever happened
    ASSERT_TRUE(returned) << "a registration waited for the key";
    EXPECT_TRUE(registered.get());
    EXPECT_EQ(ServerIndexOf(50), 6);
    for (const std::string name : {"client 1", "client 50"})
        EXPECT_EQ(Stored(name), 0u) << name;
}

// A client mapping that cannot be written stays pending (readers still see
// it), the failure is told once, and the next change writes it all once
// the disk takes it again.
TEST_F(MappingRulesTest, AMappingThatCannotBeWrittenIsKeptToldOnceAndWrittenWithTheNextChange)
{
    Mappings();
    const auto blocker =
        env_.user_registry() / "software" / "vlk" / "vlk_framehub" / "clientmapping" / "@values.ini.new";
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    std::mutex told_lock;
    std::vector<std::string> told;
    framehub::CMappingWriter writer(vlk::RegHive::CurrentUser, CMappingStore::kClientMappingKey,
                                    [&](const std::string& text) {
                                        std::lock_guard guard(told_lock);
                                        told.push_back(text);
                                    });
    writer.Queue({{"alpha", 3}});
    writer.Flush();
    writer.Queue({{"beta", 4}});
    writer.Flush();
    {
        std::lock_guard guard(told_lock);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("cannot be stored"), std::string::npos) << told[0];
    }
    EXPECT_EQ(writer.Pending("alpha"), std::optional<std::optional<std::uint32_t>>(3u));
    EXPECT_EQ(Stored("alpha"), std::nullopt);

    std::filesystem::remove(blocker);
    writer.Queue({{"gamma", 5}});
    writer.Flush();
    EXPECT_EQ(writer.Pending("alpha"), std::nullopt);
    for (const auto& [name, value] : {std::pair{"alpha", 3u}, {"beta", 4u}, {"gamma", 5u}})
        EXPECT_EQ(Stored(name), value) << name;
    std::lock_guard guard(told_lock);
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(MappingRulesTest, ARegistrationThatChangesNoValueWritesNothing)
{
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(6));
    const auto file = env_.user_registry() / "software" / "vlk" / "vlk_framehub" / "clientmapping" / "@values.ini";
    // Brings the value to rest first: round one stores 0, round two 6, and after that a
    // registration has nothing left to change.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(core_->CDNewClient(owner, 1, "alpha"));
        ASSERT_TRUE(core_->CDRemClient(owner, 1));
    }
    ASSERT_EQ(Stored("alpha"), 6u);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    for (int round = 0; round < 3; ++round) {
        // The different case must find the value of "alpha"; taken as a new name, it would add a
        // value and rewrite the file.
        ASSERT_TRUE(core_->CDNewClient(owner, 1, "ALPHA"));
        ASSERT_TRUE(core_->CDRemClient(owner, 1));
    }
    core_->FlushStoredMappings();
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // A write goes to a new file that replaces the old one, so an unchanged inode number means
    // that no write took place.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the mappings were rewritten unchanged";
}

// How long a registration takes at this size is measured by the benchmark
// (bench/micro/settings_bench.cpp); here: that it is right.
TEST_F(MappingRulesTest, TwentyThousandStoredNamesKeepTheirValuesAndANewOneIsAdded)
{
    std::vector<vlk::RegDwordValue> names;
    // Names run from "client 0" to "client 19999", all following the default except number 12345,
    // which is pinned to 3. "client 20000" below is therefore the first unknown name.
    for (int i = 0; i < 20000; ++i)
        names.push_back({"client " + std::to_string(i), i == 12345 ? CMappingStore::kPinned | 3 : 0u});
    ASSERT_EQ(Mappings().WriteDwords(names), vlk::RegStatus::Ok);
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(6));

    ASSERT_TRUE(core_->CDNewClient(owner, 1, "client 12345"));
    EXPECT_EQ(ServerIndexOf(1), 3);
    ASSERT_TRUE(core_->CDNewClient(owner, 2, "client 20000"));
    EXPECT_EQ(ServerIndexOf(2), 6);
    EXPECT_EQ(Stored("client 20000"), 0u);
    EXPECT_EQ(Stored("client 19999"), 6u) << "the new default reached every unpinned name";
    EXPECT_EQ(Stored("client 12345"), CMappingStore::kPinned | 3);
    std::vector<std::string> stored;
    ASSERT_EQ(Mappings().EnumValueNames(stored), vlk::RegStatus::Ok);
    EXPECT_EQ(stored.size(), 20001u);
}

TEST_F(MappingRulesTest, RemappingAClientMovesItsEntriesAndStoresTheChoice)
{
    StartHub();
    ASSERT_TRUE(core_->SetDefaultMapping(6));
    TestEvent event;
    AddClient(owner, 1, "alpha", 100, 101, event);
    ASSERT_TRUE(core_->RemapClient(1, 7));
    EXPECT_EQ(ServerIndexOf(1), 7);
    core_->FlushServerCalls();
    EXPECT_EQ(server_->CountOf("ZEKRemMapping " + kHubIdText + " 100 101"), 1);
    EXPECT_EQ(Stored("alpha"), 7u);
    EXPECT_FALSE(core_->RemapClient(1, 11));
    EXPECT_FALSE(core_->RemapClient(2, 6));
}

}  // namespace
}  // namespace framehub_test
