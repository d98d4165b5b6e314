#include "passwords/password_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "testsupport/testsupport.h"

namespace zek {
namespace {

class PasswordStoreTest : public ::testing::Test {
protected:
    CPasswordStore Store() { return CPasswordStore([this](const std::string& t) { messages.push_back(t); }); }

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
    ASSERT_EQ(key.DeleteValue(kIGrValue), vlk::RegStatus::Ok);

    EXPECT_TRUE(Store().CheckIGrPassword("qmv"));
    EXPECT_FALSE(StoredValue(kIGrValue).empty());
}

TEST_F(PasswordStoreTest, WithoutAnInstalledInitialPasswordTheDefaultApplies)
{
    EXPECT_FALSE(Store().CheckIGrPassword("QMV"));
    EXPECT_TRUE(Store().CheckIGrPassword("qmv"));
    EXPECT_FALSE(StoredValue(kIGrValue).empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(PasswordStoreTest, WritePasswordLifecycle)
{
    EXPECT_FALSE(Store().HasWritePassword());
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

// Only a write password that is not there lets a write go on unasked.
TEST_F(PasswordStoreTest, SettingsThatCannotBeReadAreNoMissingWritePassword)
{
    const std::filesystem::path prefs = env.machine_registry() / "software" / "vlk" / "vintra" / "prefs";
    EXPECT_EQ(Store().WritePassword(), WritePasswordState::None) << "no hive at all";
    ASSERT_TRUE(Store().SeedInitialIGrPassword("qmv"));
    EXPECT_EQ(Store().WritePassword(), WritePasswordState::None) << "a key without the value";
    ASSERT_TRUE(Store().SetWritePassword("geheim"));
    EXPECT_EQ(Store().WritePassword(), WritePasswordState::Set);

    // A file that this user may not read, as a root umask of 077 left it.
    ::chmod((prefs / "@values.ini").c_str(), ::geteuid() == 0 ? 0600 : 0);
    const int unreadable = testsupport::AsUnprivilegedChild([] {
        CPasswordStore store;
        std::string why;
        if (store.WritePassword(&why) != WritePasswordState::Unreadable)
            return 1;
        if (why.find("access denied") == std::string::npos)
            return 2;
        return store.HasWritePassword() || store.CheckWritePassword("geheim") ? 3 : 0;
    });
    EXPECT_EQ(unreadable, 0) << "1 not unreadable, 2 no reason, 3 a check passed";
    ::chmod((prefs / "@values.ini").c_str(), 0644);

    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kPrefsKey, false, key), vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteDword(kWritePasswordValue, 0xBEEF), vlk::RegStatus::Ok);
    EXPECT_EQ(Store().WritePassword(), WritePasswordState::Unreadable) << "a value of another type";

    // Values that cannot be read at all: the key's file is a folder.
    std::filesystem::remove(prefs / "@values.ini");
    std::filesystem::create_directory(prefs / "@values.ini");
    std::string why;
    EXPECT_EQ(Store().WritePassword(&why), WritePasswordState::Unreadable);
    EXPECT_EQ(why, "input/output error in " + (prefs / "@values.ini").string());
    EXPECT_FALSE(Store().HasWritePassword());
}

// A key file that does not parse whole (cut off, garbled) or that is no
// regular file is damaged, not empty: neither password counts as missing,
// the checks refuse with a message that names the file, and nothing is
// rewritten; the parameter directory is still read where its line parses.
TEST_F(PasswordStoreTest, ADamagedSettingsFileRefusesBothPasswordsAndNamesTheFile)
{
    ASSERT_TRUE(Store().SeedInitialIGrPassword("qmv"));
    ASSERT_TRUE(Store().SetParameterDirectory("/srv/relais"));
    ASSERT_TRUE(Store().SetWritePassword("geheim"));
    const std::filesystem::path file = vlk::KeyFilePath(vlk::RegHive::LocalMachine, kPrefsKey);
    const std::string whole = testsupport::ReadFile(file);
    const std::size_t write_line = whole.find("\"SetPraZek\"");
    const std::size_t igr_line = whole.find("\"IGrGR\"");
    ASSERT_NE(write_line, std::string::npos);
    ASSERT_NE(igr_line, std::string::npos);
    const std::string damage = "damaged (a line that does not parse, or cut off) in " + file.string();
    struct Case {
        const char* what;
        std::string content;  // empty: a FIFO in place of the file
        std::string why;
    };
    const Case cases[] = {
        {"the write password's line cut before its closing quote", whole.substr(0, whole.find('\n', write_line) - 1),
         damage},
        {"the file cut to 40 bytes", whole.substr(0, 40), damage},
        {"the I>> password's line garbled", whole.substr(0, igr_line) + "\"IGrGR\"=garbage\n" +
                                                whole.substr(whole.find('\n', igr_line) + 1),
         damage},
        {"a FIFO", "", "not a regular file of at most 16 MiB in " + file.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        if (c.content.empty()) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        } else {
            std::ofstream(file, std::ios::binary) << c.content;
        }
        messages.clear();

        std::string why;
        EXPECT_EQ(Store().WritePassword(&why), WritePasswordState::Unreadable);
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(Store().CheckWritePassword("geheim"));
        EXPECT_FALSE(Store().IGrPasswordReadable());
        EXPECT_FALSE(Store().CheckIGrPassword("qmv")) << "a damaged I>> password is no first use";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.why), std::string::npos) << messages[0];
        if (!c.content.empty()) {
            EXPECT_EQ(testsupport::ReadFile(file), c.content) << "nothing is rewritten";
            if (c.content.find("DEF_PARA_DIR") != std::string::npos) {
                EXPECT_EQ(Store().GetParameterDirectory(), "/srv/relais");
            }
        }
    }
}

TEST_F(PasswordStoreTest, PasswordsAreStoredAsSaltedSlowHashesOnly)
{
    ASSERT_TRUE(Store().SetWritePassword("geheim"));
    const std::string first = StoredValue(kWritePasswordValue);
    EXPECT_EQ(first.rfind("$argon2id$", 0), 0u) << first;
    EXPECT_EQ(first.find("geheim"), std::string::npos);

    ASSERT_TRUE(Store().SetWritePassword("geheim"));
    EXPECT_NE(StoredValue(kWritePasswordValue), first);  // a fresh salt every time
    EXPECT_TRUE(Store().CheckWritePassword("geheim"));
}

TEST_F(PasswordStoreTest, ParameterDirectoryIsCreatedEmptyAndKeepsLongPaths)
{
    EXPECT_EQ(Store().GetParameterDirectory(), "");
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kPrefsKey, false, key), vlk::RegStatus::Ok);
    EXPECT_TRUE(key.HasValue(kParameterDirValue));

    const std::string deep = "/srv/relais/" + std::string(300, 'p');
    ASSERT_TRUE(Store().SetParameterDirectory(deep));
    EXPECT_EQ(Store().GetParameterDirectory(), deep);
    EXPECT_TRUE(messages.empty());
}

class UnwritableMachineHiveTest : public PasswordStoreTest {
protected:
    // Below a regular file nothing can be created, whoever runs the test.
    static std::string Blocked(const std::filesystem::path& root)
    {
        std::ofstream(root / "not-a-folder") << "x";
        return (root / "not-a-folder" / "registry").string();
    }
    testsupport::ScopedEnv machine{"VLK_MACHINE_REGISTRY", Blocked(env.root())};
};

TEST_F(UnwritableMachineHiveTest, ReportsEveryFailedPasswordWrite)
{
    EXPECT_FALSE(Store().SetWritePassword("geheim"));
    EXPECT_FALSE(Store().HasWritePassword());
    EXPECT_FALSE(Store().SetIGrPassword("neu"));
    EXPECT_FALSE(Store().CheckIGrPassword("qmv"));
    EXPECT_EQ(messages, std::vector<std::string>(3, "Failed to set Password!"));
}

TEST_F(UnwritableMachineHiveTest, ParameterDirectoryIsKeptInTheUserHive)
{
    EXPECT_EQ(Store().GetParameterDirectory(), "");
    ASSERT_TRUE(Store().SetParameterDirectory("/home/anna/relais"));
    EXPECT_EQ(Store().GetParameterDirectory(), "/home/anna/relais");
    EXPECT_TRUE(messages.empty());

    testsupport::ScopedEnv user("VLK_USER_REGISTRY", Blocked(env.root()));
    EXPECT_FALSE(Store().SetParameterDirectory("/x"));
    EXPECT_EQ(Store().GetParameterDirectory(), "");
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to set Registry!"});
}

TEST_F(PasswordStoreTest, ParameterDirectoryOfTheMachineIsReadUntilTheUserHasOne)
{
    ASSERT_TRUE(Store().SetParameterDirectory("/srv/relais"));
    EXPECT_EQ(Store().GetParameterDirectory(), "/srv/relais");

    vlk::RegistryKey user;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kPrefsKey, true, user), vlk::RegStatus::Ok);
    ASSERT_EQ(user.WriteString(kParameterDirValue, "/home/anna/eigene"), vlk::RegStatus::Ok);
    EXPECT_EQ(Store().GetParameterDirectory(), "/home/anna/eigene");
    // Once the user has a value, a change goes to it as well.
    ASSERT_TRUE(Store().SetParameterDirectory("/home/anna/neu"));
    EXPECT_EQ(Store().GetParameterDirectory(), "/home/anna/neu");
    EXPECT_EQ(StoredValue(kParameterDirValue), "/home/anna/neu");
}

}  // namespace
}  // namespace zek
