#include "platform/dynamic_library.h"
#include "platform/module_version.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

extern "C" int platform_test_versioned_value();

namespace vlk {
namespace {

// The result points into the given list, so it is valid only while that list lives; null when no
// entry has the name.
const LoadedModule* Find(const std::vector<LoadedModule>& modules, const std::string& file_name)
{
    for (const auto& m : modules) {
        if (m.file_name == file_name)
            return &m;
    }
    return nullptr;
}

TEST(ModuleVersion, ListsTheProgramFirstThenItsLibrariesWithTheirOwnRecords)
{
    const auto modules = ListLoadedModules();
    // At least the program itself, the versioned test library and the C library.
    ASSERT_GE(modules.size(), 3u);

    const LoadedModule& program = modules.front();
    EXPECT_EQ(program.file_name, "platform_version_tests");
    ASSERT_TRUE(program.version);
    EXPECT_EQ(FormatVersion(*program.version), VLK_TEST_VERSION);
    EXPECT_STREQ(program.version->name, "Platform version tests");
    EXPECT_STREQ(program.version->legal_copyright, VLK_TEST_COPYRIGHT);
    EXPECT_EQ(program.version->language, 0x0409);

    const LoadedModule* library = Find(modules, "libplatform_test_versioned.so");
    ASSERT_EQ(platform_test_versioned_value(), 7);  // keeps the library linked in
    ASSERT_TRUE(library);
    ASSERT_TRUE(library->version);
    EXPECT_STREQ(library->version->name, "Versioned test library");
    EXPECT_EQ(library->version->language, 0x0407);

    const LoadedModule* libc = Find(modules, "libc.so.6");
    ASSERT_TRUE(libc);
    // A library without a record is still listed, only with an empty version.
    EXPECT_FALSE(libc->version);
    for (const auto& m : modules) {
        SCOPED_TRACE(m.path);
        EXPECT_EQ(m.path.front(), '/');  // files only, no vDSO
    }
}

TEST(ModuleVersion, ARecordOfADependencyIsNotTakenForTheModulesOwn)
{
    // This test program has a record of its own, so a program without one needs a second process.
    // A lookup through the program's own handle also searches its libraries and would find the
    // versioned one's record.
    const auto r = testsupport::Run({(testsupport::BuildBin() / "platform-version-probe").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> versions;
    std::istringstream lines(r.out);
    // Kept apart because the map sorts by name and loses the order of the output.
    std::string first;
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        versions[line.substr(0, tab)] = line.substr(tab + 1);
        if (first.empty())
            first = line.substr(0, tab);
    }
    EXPECT_EQ(first, "platform-version-probe");
    EXPECT_EQ(versions["platform-version-probe"], "-");
    EXPECT_EQ(versions["libplatform_test_unversioned.so"], "-");
    EXPECT_EQ(versions["libplatform_test_versioned.so"], VLK_TEST_VERSION);
}

TEST(ModuleVersion, ALibraryLoadedAtRunTimeIsListedWhileLoaded)
{
    EXPECT_FALSE(Find(ListLoadedModules(), "libplatform_test_plugin.so"));
    {
        std::string error;
        auto plugin = DynamicLibrary::Open("libplatform_test_plugin.so", &error);
        ASSERT_TRUE(plugin) << error;
        const auto modules = ListLoadedModules();
        const LoadedModule* listed = Find(modules, "libplatform_test_plugin.so");
        ASSERT_TRUE(listed);
        ASSERT_TRUE(listed->version);
        EXPECT_STREQ(listed->version->name, "Test plug-in");
    }
    EXPECT_FALSE(Find(ListLoadedModules(), "libplatform_test_plugin.so"));
}

TEST(ModuleVersion, FormatsTheFourNumbers)
{
    // Four numbers of five digits and three dots make 23 characters, well within FormatVersion's
    // 32-byte buffer.
    const std::pair<VlkModuleVersion, std::string> cases[] = {
        {{VLK_MODULE_VERSION_ABI, {1, 0, 0, 0}, "", "", 0}, "1.0.0.0"},
        {{VLK_MODULE_VERSION_ABI, {65535, 0, 12, 7}, "", "", 0}, "65535.0.12.7"},
    };
    for (const auto& [record, text] : cases)
        EXPECT_EQ(FormatVersion(record), text);
}

}  // namespace
}  // namespace vlk
