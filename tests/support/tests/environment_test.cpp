/*
 * Checks that the temporary folders and environment overrides leave no trace. Most tests create
 * the object in an inner block, look at the real environment or file system while it lives, and
 * look again after the block, when its destructor has run. The variables belong to the whole
 * process, so these tests would disturb each other if run on parallel threads.
 */
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace testsupport {
namespace {

// Must match the variables that TestEnvironment sets; one missing here would go unchecked.
const char* const kIsolated[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "VLK_USER_REGISTRY",
                                 "VLK_MACHINE_REGISTRY"};

// Returns an optional so that comparisons tell an unset variable from an empty one.
std::optional<std::string> Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

TEST(TestEnvironment, PointsEveryVariableAtItsOwnFreshFolderAndRestoresOldValues)
{
    // Half the variables set beforehand, half unset: both must come back as they were.
    std::map<std::string, std::optional<std::string>> before;
    for (size_t i = 0; i < std::size(kIsolated); ++i) {
        // Indices 1 and 3 get /outer/1 and /outer/3, while 0, 2 and 4 are unset, so both ways of
        // restoring are exercised.
        if (i % 2)
            ::setenv(kIsolated[i], ("/outer/" + std::to_string(i)).c_str(), 1);
        else
            ::unsetenv(kIsolated[i]);
        before[kIsolated[i]] = Env(kIsolated[i]);
    }
    {
        TestEnvironment env;
        std::set<std::string> seen;
        for (const char* name : kIsolated) {
            SCOPED_TRACE(name);
            const auto value = Env(name);
            ASSERT_TRUE(value);
            // Each path must lie directly below the root, which also rules out a value inherited
            // from outside.
            EXPECT_EQ(std::filesystem::path(*value).parent_path(), env.root());
            // insert reports false for a path already seen, so two variables sharing one path fail
            // here.
            EXPECT_TRUE(seen.insert(*value).second) << "shared folder " << *value;
        }
        EXPECT_EQ(Env("XDG_RUNTIME_DIR"), env.runtime_dir().string());
        EXPECT_EQ(Env("VLK_MACHINE_REGISTRY"), env.machine_registry().string());
        EXPECT_TRUE(std::filesystem::is_directory(env.config_home()));
        EXPECT_TRUE(std::filesystem::is_directory(env.service_dir()));
        struct stat st {};
        ASSERT_EQ(::stat(env.runtime_dir().c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions, which must be exactly
        // those of the owner.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    for (const char* name : kIsolated) {
        SCOPED_TRACE(name);
        // Compares with the state noted before the block; the variable is then unset so that later
        // tests do not inherit the outer values.
        EXPECT_EQ(Env(name), before[name]);
        ::unsetenv(name);
    }
}

TEST(TestEnvironment, TwoEnvironmentsNeverShareAFolderAndNestCleanly)
{
    TestEnvironment outer;
    std::filesystem::path inner_root;
    {
        TestEnvironment inner;
        inner_root = inner.root();
        EXPECT_NE(inner.root(), outer.root());
        EXPECT_EQ(Env("XDG_CONFIG_HOME"), inner.config_home().string());
    }
    // The inner object must bring back the outer one's value, not the one from before both.
    EXPECT_EQ(Env("XDG_CONFIG_HOME"), outer.config_home().string());
    EXPECT_FALSE(std::filesystem::exists(inner_root));
}

TEST(TempDir, RemovesItsWholeTree)
{
    // Kept outside the block because the path is needed after dir is gone.
    std::filesystem::path kept;
    {
        TempDir dir;
        kept = dir.path();
        std::filesystem::create_directories(dir.path() / "a" / "b");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the folder is removed.
        std::ofstream(dir.path() / "a" / "b" / "file") << "x";
        ASSERT_TRUE(std::filesystem::is_directory(kept));
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(ScopedEnv, SetsAndRestoresIncludingAnUnsetVariable)
{
    ::unsetenv("VLK_TESTSUPPORT_PROBE");
    {
        // Nested on purpose: second must restore "one", and first must then remove the variable
        // instead of leaving it empty.
        ScopedEnv first("VLK_TESTSUPPORT_PROBE", "one");
        {
            ScopedEnv second("VLK_TESTSUPPORT_PROBE", "two");
            EXPECT_EQ(Env("VLK_TESTSUPPORT_PROBE"), "two");
        }
        EXPECT_EQ(Env("VLK_TESTSUPPORT_PROBE"), "one");
    }
    EXPECT_FALSE(Env("VLK_TESTSUPPORT_PROBE"));
}

TEST(BuildBin, HoldsTheBuiltHelperPrograms)
{
    // Needs the helper program to be built already, in the folder that BuildBin names.
    EXPECT_TRUE(std::filesystem::exists(BuildBin() / "testsupport-bus-owner"));
}

}  // namespace
}  // namespace testsupport
