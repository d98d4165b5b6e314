/*
 * Checks how DynamicLibrary opens shared objects and looks up symbols in them, using small
 * libraries made for the tests and files that cannot be loaded. Open comes first and gives either
 * an object or null with a reason; Symbol and Function then work on that object and report a
 * missing name the same way.
 */
#include "platform/dynamic_library.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace vlk {
namespace {

TEST(DynamicLibrary, FindsAPlainNameBesideTheProgramAndItsFunctions)
{
    std::string error;
    auto plugin = DynamicLibrary::Open("libplatform_test_plugin.so", &error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->file(), "libplatform_test_plugin.so");
    auto value = plugin->Function<int (*)()>("platform_test_plugin_value", &error);
    ASSERT_TRUE(value) << error;
    EXPECT_EQ(value(), 42);

    // Cleared, so that the text found below can only stem from the failed lookup.
    error.clear();
    EXPECT_EQ(plugin->Symbol("no_such_function", &error), nullptr);
    EXPECT_NE(error.find("no_such_function"), std::string::npos) << error;
}

// Like a module's own exports on the platform it stands in for: a symbol of
// a library this one depends on is not this library's.
TEST(DynamicLibrary, OnlyTheLibrarysOwnSymbolsAreFound)
{
    std::string error;
    auto versioned = DynamicLibrary::Open("libplatform_test_versioned.so", &error);
    ASSERT_TRUE(versioned) << error;
    EXPECT_NE(versioned->Symbol("vlk_module_version", &error), nullptr) << error;

    auto unversioned = DynamicLibrary::Open("libplatform_test_unversioned.so", &error);
    ASSERT_TRUE(unversioned) << error;  // it links the versioned one
    error.clear();
    // A dlsym through this library's handle would also reach the versioned one it depends on, so a
    // hit there has to be turned down.
    EXPECT_EQ(unversioned->Symbol("vlk_module_version", &error), nullptr);
    EXPECT_NE(error.find("vlk_module_version"), std::string::npos) << error;
}

TEST(DynamicLibrary, AFileThatCannotBeLoadedGivesTheLoadersReason)
{
    testsupport::TempDir dir;
    const auto not_a_library = dir.path() / "libfake.so";
    std::ofstream(not_a_library) << "not an ELF file";
    const auto fifo = dir.path() / "libfifo.so";  // never opened: the loader would wait for a writer
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each pair is a file and the text its error must contain. The last two exist but are not
    // regular files, and have to be refused before the loader opens them.
    const std::pair<std::string, std::string> cases[] = {
        {"libvlk_nowhere_to_be_found.so", "libvlk_nowhere_to_be_found.so"},
        {not_a_library.string(), "libfake.so"},
        {fifo.string(), "libfifo.so: not a regular file"},
        {"/dev/zero", "/dev/zero: not a regular file"},
    };
    for (const auto& [file, mentioned] : cases) {
        SCOPED_TRACE(file);
        std::string error;
        EXPECT_EQ(DynamicLibrary::Open(file, &error), nullptr);
        EXPECT_NE(error.find(mentioned), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace vlk
