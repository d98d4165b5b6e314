// Temporary folders and an isolated settings environment.
#include "testsupport/testsupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {
namespace {

// Gives tests their own folders and environment variables that are put back afterwards, with small
// helpers for files and hex text. TestEnvironment creates its folders before it points the
// variables at them, and ScopedEnv does the same saving and restoring for one variable. An unset
// variable is kept as nullopt, apart from an empty one, so that restoring removes it again. The
// environment is shared by the whole process, so overlapping objects must end in reverse order.
std::optional<std::string> GetEnv(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

void PutEnv(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

std::filesystem::path TempBase()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the pattern would become a relative path.
    if (tmp && *tmp)
        return tmp;
    return "/tmp";
}

}  // namespace

TempDir::TempDir(const std::filesystem::path& base)
{
    // mkdtemp replaces the X's in place, hence the writable string, and creates the folder for its
    // owner only.
    std::string pattern = ((base.empty() ? TempBase() : base) / "vlk-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

TestEnvironment::TestEnvironment()
{
    std::filesystem::create_directories(config_home());
    std::filesystem::create_directories(service_dir());
    std::filesystem::create_directories(runtime_dir());
    // The runtime folder must be private to its user, as the session's is.
    if (::chmod(runtime_dir().c_str(), 0700) != 0)
        throw std::system_error(errno, std::generic_category(), "chmod " + runtime_dir().string());

    const std::pair<const char*, std::filesystem::path> vars[] = {
        {"XDG_CONFIG_HOME", config_home()},
        {"XDG_DATA_HOME", data_home()},
        {"XDG_RUNTIME_DIR", runtime_dir()},
        {"VLK_USER_REGISTRY", user_registry()},
        {"VLK_MACHINE_REGISTRY", machine_registry()},
    };
    for (const auto& [name, value] : vars) {
        // Saved before it is overwritten. Child processes started later inherit the new values.
        saved_[name] = GetEnv(name);
        PutEnv(name, value.string());
    }
}

TestEnvironment::~TestEnvironment()
{
    for (const auto& [name, value] : saved_)
        PutEnv(name, value);
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value)
    : name_(std::move(name)), old_(GetEnv(name_))
{
    PutEnv(name_, value);
}

ScopedEnv::~ScopedEnv()
{
    PutEnv(name_, old_);
}

std::filesystem::path BuildBin()
{
    if (auto bin = GetEnv("VLK_BUILD_BIN"); bin && !bin->empty())
        return *bin;
    // Run by hand: the test programs are built into the same folder.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::string ReadFile(const std::filesystem::path& file)
{
    // A file that cannot be opened gives an empty string, not an exception.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string HexOf(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        // High half first, so each byte gives two digits: 0x0A, 0xFF becomes "0AFF".
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

}  // namespace testsupport
