// libCallwire8.so and libCallwire32.so loaded by name as the main program
// loads them: what they export, and clients created through the factory
// with no hub, and with a hub that answers as a program-24 relay.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/module_version.h"
#include "rpc_zek/dt_rpc_zek.h"
#include "testsupport/testsupport.h"

namespace {

// Expectations per library, written as plain numbers because the test sees only the exported
// interface.
struct LibraryCase {
    const char* file;
    const char* name;
    bool provides_slots_24_25;
    std::uint32_t against_program_24;  // result of ReadParameter against a program-24 relay
};

const LibraryCase kLibraries[] = {
    {"libCallwire8.so", "Callwire8", false, 4},
    {"libCallwire32.so", "Callwire32", true, 0},
};

// Owns one dlopen handle for the length of a scope. Objects created from the library must be
// destroyed earlier, since their code is unmapped with it.
class LoadedLibrary {
public:
    // RTLD_NOW makes unresolved symbols fail here rather than at the first call; RTLD_LOCAL keeps
    // the two libraries' equal symbol names apart.
    explicit LoadedLibrary(const std::string& file)
        : handle_(::dlopen((testsupport::BuildBin() / file).c_str(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~LoadedLibrary()
    {
        if (handle_)
            ::dlclose(handle_);
    }
    // A copy would close the same handle twice.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    void* Symbol(const char* name) const { return ::dlsym(handle_, name); }

    // Gives null both when the factory symbol is absent and when the factory itself returns null,
    // so the tests assert on the result.
    std::unique_ptr<dt_rpc_zek> Create() const
    {
        auto create = reinterpret_cast<CreateRpcZekClientFn>(Symbol(kCreateRpcZekClientSymbol));
        return std::unique_ptr<dt_rpc_zek>(create ? create("Test Rpc Zek", "ZEK", 100, 101) : nullptr);
    }

private:
    void* handle_;
};

class CallwireLibraryTest : public ::testing::Test {
protected:
    testsupport::TestEnvironment env;
    // Declared after env, whose service directory it needs, and therefore destroyed before it.
    testsupport::PrivateBus bus{env.service_dir()};
};

TEST_F(CallwireLibraryTest, ExportsOnlyTheFactoryAndTheVersionRecord)
{
    for (const LibraryCase& library : kLibraries) {
        SCOPED_TRACE(library.file);
        const testsupport::RunResult nm =
            testsupport::Run({"nm", "-D", "--defined-only", (testsupport::BuildBin() / library.file).string()});
        ASSERT_EQ(nm.status, 0) << nm.err;
        std::set<std::string> defined;
        std::istringstream lines(nm.out);
        // The symbol name is the last field of an nm line, so the text after the final blank is
        // kept. Comparing whole sets also catches a symbol exported by accident.
        for (std::string line; std::getline(lines, line);)
            defined.insert(line.substr(line.rfind(' ') + 1));
        EXPECT_EQ(defined, (std::set<std::string>{"CreateRpcZekClient", "vlk_module_version"})) << nm.out;

        LoadedLibrary loaded(library.file);
        ASSERT_TRUE(loaded.loaded()) << ::dlerror();
        auto version = reinterpret_cast<VlkModuleVersionFn>(loaded.Symbol("vlk_module_version"));
        ASSERT_NE(version, nullptr);
        EXPECT_STREQ(version()->name, library.name);
    }
}

TEST_F(CallwireLibraryTest, WithoutAHubOperationsFailWithACode)
{
    for (const LibraryCase& library : kLibraries) {
        SCOPED_TRACE(library.file);
        LoadedLibrary loaded(library.file);
        ASSERT_TRUE(loaded.loaded()) << ::dlerror();
        auto client = loaded.Create();
        ASSERT_NE(client, nullptr);
        // A client is created even with no hub to reach; the failure appears only when an
        // operation is run.
        std::uint8_t trip[10] = {};
        EXPECT_NE(client->ReadTripValues(trip), 0u);
        std::uint32_t value = 0;
        if (library.provides_slots_24_25)
            EXPECT_NE(client->Read24(&value), 0u);
        else
            EXPECT_EQ(client->Read24(&value), 2u);
        client.reset();  // through the virtual destructor, before the library goes
    }
}

TEST_F(CallwireLibraryTest, EachLibraryExpectsItsOwnProgramNumber)
{
    // Lets the private bus start the test hub on demand, when a client first asks for that name;
    // it must be written before the clients are created.
    std::ofstream(env.service_dir() / "VLK_Framehub.Application.service")
        << "[D-BUS Service]\nName=VLK_Framehub.Application\nExec="
        << (testsupport::BuildBin() / "linkcore-test-hub").string() << " 32\n";
    for (const LibraryCase& library : kLibraries) {
        SCOPED_TRACE(library.file);
        LoadedLibrary loaded(library.file);
        ASSERT_TRUE(loaded.loaded()) << ::dlerror();
        auto client = loaded.Create();
        ASSERT_NE(client, nullptr);
        std::uint8_t block[16] = {};
        // The same relay serves both: Callwire32 expects program 24 and gets 0, Callwire8 is
        // refused with 4.
        EXPECT_EQ(client->ReadParameter(block), library.against_program_24);
        rpc_info info{};
        // Identification skips the program check, so it succeeds for Callwire8 too and shows which
        // program answered.
        ASSERT_EQ(client->GetRpcInfo(&info), 0u);
        EXPECT_EQ(info.program, 24);
    }
}

}  // namespace
