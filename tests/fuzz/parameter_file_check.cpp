// ReadParameterFile on arbitrary bytes must follow the file rules exactly:
// the tag "001" or "002" with its zero byte decides; a file shorter than its
// version's 20 or 28 bytes is no parameter file and leaves the target as it
// was; "001" gives range type 2 and leaves the hardware type. A set read in
// is written and read back unchanged.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "fuzz_checks.h"
#include "model/parameter_file.h"

namespace fuzzcheck {

namespace {

constexpr std::uint8_t kUnread = 0xC3;
constexpr std::int32_t kUnreadNumber = -123456;

vlk::dt_parameter Unread()
{
    vlk::dt_parameter p;
    p.block.fill(kUnread);
    p.range_type = kUnreadNumber;
    p.hardware_type = kUnreadNumber;
    return p;
}

std::optional<std::int32_t> Le32At(Input input, std::size_t offset)
{
    if (input.size() < offset + 4)
        return std::nullopt;
    return static_cast<std::int32_t>(std::uint32_t{input[offset]} | std::uint32_t{input[offset + 1]} << 8 |
                                     std::uint32_t{input[offset + 2]} << 16 | std::uint32_t{input[offset + 3]} << 24);
}

// What the rules say the read gives, starting from Unread(); nullopt for
// a file that is refused.
std::optional<vlk::dt_parameter> Expected(Input input)
{
    const bool v001 = input.size() >= 20 && std::memcmp(input.data(), "001", 4) == 0;
    const bool v002 = input.size() >= 28 && std::memcmp(input.data(), "002", 4) == 0;
    if (!v001 && !v002)
        return std::nullopt;
    vlk::dt_parameter p = Unread();
    for (std::size_t i = 0; i < p.block.size(); ++i)
        p.block[i] = input[4 + i];
    if (v001) {
        p.range_type = 2;
        return p;
    }
    p.range_type = *Le32At(input, 20);
    p.hardware_type = *Le32At(input, 24);
    return p;
}

// A file of exactly these bytes, in memory.
class MemoryFile {
public:
    explicit MemoryFile(Input input) : fd_(memfd_create("zek-fuzz", MFD_CLOEXEC))
    {
        if (fd_ >= 0 && !input.empty() && write(fd_, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            fd_ = -1;
    }
    ~MemoryFile()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    std::filesystem::path path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

// A folder of this process's own for the files written, removed at exit.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string name = std::string(base && *base ? base : "/tmp") + "/zek-fuzz-XXXXXX";
        if (mkdtemp(name.data()))
            path_ = name;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& Folder()
{
    static const ScratchFolder folder;
    return folder.path();
}

std::string CheckRoundTrip(const vlk::dt_parameter& p)
{
    if (Folder().empty())
        return {};  // nowhere to write
    const auto file = Folder() / "set.zek";
    if (vlk::WriteParameterFile(file, p) != vlk::ParameterFileWrite::kOk)
        return "writing a set that was read failed";
    vlk::dt_parameter again = Unread();
    if (vlk::ReadParameterFile(file, again) != vlk::ParameterFileRead::kOk)
        return "a written set does not read back";
    if (again.block != p.block)
        return "the block changed through write and read";
    if (p.range_type != 0 && (again.range_type != p.range_type || again.hardware_type != p.hardware_type))
        return "range or hardware type changed through write and read";
    if (p.range_type == 0 && (again.range_type != 2 || again.hardware_type != kUnreadNumber))
        return "a set without range type did not go out as \"001\"";
    return {};
}

}  // namespace

std::string CheckParameterFile(Input input)
{
    MemoryFile file(input);
    if (!file.ok())
        return {};  // nothing to test without a file
    vlk::dt_parameter read = Unread();
    const vlk::ParameterFileRead result = vlk::ReadParameterFile(file.path(), read);
    const auto expected = Expected(input);
    if (!expected) {
        if (result != vlk::ParameterFileRead::kWrongFile)
            return "a file without a tag or cut short was taken";
        return read == Unread() ? std::string() : "a refused file changed the set";
    }
    if (result != vlk::ParameterFileRead::kOk)
        return "a whole file with a right tag was refused";
    if (read != *expected)
        return "the set read differs from the file's bytes";
    return CheckRoundTrip(read);
}

}  // namespace fuzzcheck
