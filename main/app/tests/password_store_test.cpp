/*
 * Tests the password store directly against the registry of a test environment, without any
 * dialog. Calls go through short-lived stores that share one message list, so a test sees both
 * what was persisted and what was reported. Some tests also open the registry key themselves, to
 * look at the raw value or to remove it behind the store's back.
 */
#include "app/password_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

class PasswordStoreTest : public ::testing::Test {
protected:
    // Each call builds a new store, so a password set by one call is found by the next only if it
    // was written to the registry. The callback adds to the fixture's list, which therefore
    // gathers the messages of all stores in the test.
    CPasswordStore Store() { return CPasswordStore([this](const std::string& t) { messages.push_back(t); }); }

    // Reads the raw text past the store. A key that cannot be opened gives an empty string, so
    // callers that need a value must check for that.
    std::string StoredValue(const char* name)
    {
        vlk::RegistryKey key;
        std::string value;
        if (vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kPrefsKey, false, key) == vlk::RegStatus::Ok)
            key.ReadString(name, value);
        return value;
    }

    testsupport::TestEnvironment env;
    std::vector<std::string> messages;
};

TEST_F(PasswordStoreTest, IGrPasswordStartsAsTheInstallationsInitialOneAndCanBeChanged)
{
    ASSERT_TRUE(Store().SeedInitialIGrPassword("qmv"));
    EXPECT_TRUE(Store().CheckIGrPassword("qmv"));
    EXPECT_FALSE(Store().CheckIGrPassword("QMV"));

    ASSERT_TRUE(Store().SetIGrPassword("neu"));
    EXPECT_TRUE(Store().CheckIGrPassword("neu"));
    EXPECT_FALSE(Store().CheckIGrPassword("qmv"));

    // A later seed (a reinstall) keeps the password the user chose.
    ASSERT_TRUE(Store().SeedInitialIGrPassword("qmv"));
    EXPECT_TRUE(Store().CheckIGrPassword("neu"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(PasswordStoreTest, MissingIGrValueIsRecreatedFromTheInitialOne)
{
    ASSERT_TRUE(Store().SeedInitialIGrPassword("qmv"));
    ASSERT_TRUE(Store().SetIGrPassword("neu"));
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kPrefsKey, false, key), vlk::RegStatus::Ok);
    // Only the current password's value is removed. The initial password is kept apart from it and
    // survives.
    ASSERT_EQ(key.DeleteValue(kIGrValue), vlk::RegStatus::Ok);

    // The check itself restores the missing value from the initial password. The changed password
    // neu is lost by this and qmv is valid again; the next line shows that the value was written
    // back and not just assumed.
    EXPECT_TRUE(Store().CheckIGrPassword("qmv"));
    EXPECT_FALSE(StoredValue(kIGrValue).empty());
}

TEST_F(PasswordStoreTest, WithoutAnyInitialPasswordTheCheckFailsWithTheMessage)
{
    EXPECT_FALSE(Store().CheckIGrPassword("qmv"));
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to set Password!"});
}

TEST_F(PasswordStoreTest, WritePasswordLifecycle)
{
    EXPECT_FALSE(Store().HasWritePassword());
    // With no write password stored an empty entry must not count as a match. The same entry is
    // tried again below once a password exists.
    EXPECT_FALSE(Store().CheckWritePassword(""));

    ASSERT_TRUE(Store().SetWritePassword("geheim"));
    EXPECT_TRUE(Store().HasWritePassword());
    EXPECT_TRUE(Store().CheckWritePassword("geheim"));
    EXPECT_FALSE(Store().CheckWritePassword("Geheim"));
    EXPECT_FALSE(Store().CheckWritePassword(""));

    ASSERT_TRUE(Store().DeleteWritePassword());
    EXPECT_FALSE(Store().HasWritePassword());
    EXPECT_FALSE(Store().CheckWritePassword("geheim"));
}

TEST_F(PasswordStoreTest, PasswordsAreStoredAsSaltedSlowHashesOnly)
{
    ASSERT_TRUE(Store().SetWritePassword("geheim"));
    const std::string first = StoredValue(kWritePasswordValue);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(first.rfind("$argon2id$", 0), 0u) << first;
    EXPECT_EQ(first.find("geheim"), std::string::npos);

    // The same password is stored twice and the texts must differ, so stored values can't be
    // compared to find equal passwords; checking needs the store.
    ASSERT_TRUE(Store().SetWritePassword("geheim"));
    EXPECT_NE(StoredValue(kWritePasswordValue), first);  // a fresh salt every time
    EXPECT_TRUE(Store().CheckWritePassword("geheim"));
}

TEST_F(PasswordStoreTest, ParameterDirectoryIsCreatedEmptyAndKeepsLongPaths)
{
    EXPECT_EQ(Store().GetParameterDirectory(), "");
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kPrefsKey, false, key), vlk::RegStatus::Ok);
    // Reading the directory for the first time has created the value, empty, as a side effect.
    EXPECT_TRUE(key.HasValue(kParameterDirValue));

    // The path is 312 characters long, 12 for the start and 300 for the folder name, and must come
    // back uncut.
    const std::string deep = "/srv/relais/" + std::string(300, 'p');
    ASSERT_TRUE(Store().SetParameterDirectory(deep));
    EXPECT_EQ(Store().GetParameterDirectory(), deep);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PasswordStoreTest, UnwritableMachineHiveReportsEveryFailedWrite)
{
    // Below a regular file nothing can be created, whoever runs the test.
    const auto blocker = env.root() / "not-a-folder";
    std::ofstream(blocker) << "x";
    testsupport::ScopedEnv machine("VLK_MACHINE_REGISTRY", (blocker / "registry").string());

    EXPECT_FALSE(Store().SetWritePassword("geheim"));
    EXPECT_FALSE(Store().HasWritePassword());
    EXPECT_FALSE(Store().SetIGrPassword("neu"));
    EXPECT_EQ(Store().GetParameterDirectory(), "");
    // Four calls give three messages: the two password writes and the directory read, which fails
    // because it has to create its empty value. HasWritePassword only looks and reports nothing.
    EXPECT_EQ(messages, (std::vector<std::string>{"Failed to set Password!", "Failed to set Password!",
                                                  "Failed to set Registry!"}));
}

}  // namespace
