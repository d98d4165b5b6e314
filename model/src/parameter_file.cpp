#include "model/parameter_file.h"

#include "platform/atomic_file.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace vlk {
namespace {

constexpr char kTag001[] = "001";
constexpr char kTag002[] = "002";
constexpr std::size_t kTagSize = 4;
constexpr std::int32_t kRangeOf001 = 2;

std::error_code LastError() { return {errno, std::generic_category()}; }

void Report(std::error_code* out, std::error_code error)
{
    if (out)
        *out = error;
}

// Reads up to size bytes, retrying after signals; the number read.
std::size_t ReadSome(int fd, void* data, std::size_t size)
{
    auto* p = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// A little-endian i32; false (value kept) when the file ends first.
bool ReadInt32(int fd, std::int32_t& value)
{
    std::array<unsigned char, 4> b{};
    if (ReadSome(fd, b.data(), b.size()) != b.size())
        return false;
    value = static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                      std::uint32_t{b[3]} << 24);
    return true;
}

void AppendInt32(std::vector<unsigned char>& out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(u >> shift));
}

std::vector<unsigned char> Serialise(const dt_parameter& p)
{
    const bool v002 = p.range_type != 0;
    const char* tag = v002 ? kTag002 : kTag001;
    std::vector<unsigned char> out;
    out.reserve(kTagSize + p.block.size() + 8);
    for (std::size_t i = 0; i < kTagSize; ++i)  // the text and its terminating zero
        out.push_back(static_cast<unsigned char>(tag[i]));
    for (const unsigned char byte : p.block)
        out.push_back(byte);
    if (v002) {
        AppendInt32(out, p.range_type);
        AppendInt32(out, p.hardware_type);
    }
    return out;
}

}  // namespace

ParameterFileRead ReadParameterFile(const std::filesystem::path& path, dt_parameter& p,
                                    std::error_code* os_error)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        Report(os_error, LastError());
        return ParameterFileRead::kCannotOpen;
    }
    if (S_ISDIR(st.st_mode)) {
        Report(os_error, std::make_error_code(std::errc::is_a_directory));
        return ParameterFileRead::kCannotOpen;
    }
    // The tag compares as zero-terminated text; a tag cut short never matches.
    std::array<char, kTagSize> tag;
    tag.fill('\xff');
    ReadSome(fd.get(), tag.data(), tag.size());
    const bool v001 = std::memcmp(tag.data(), kTag001, kTagSize) == 0;
    const bool v002 = std::memcmp(tag.data(), kTag002, kTagSize) == 0;
    if (!v001 && !v002)
        return ParameterFileRead::kWrongFile;

    // The whole of the version's length, or the file is no parameter file.
    dt_parameter read = p;
    bool whole = ReadSome(fd.get(), read.block.data(), read.block.size()) == read.block.size();
    if (v002) {
        whole = whole && ReadInt32(fd.get(), read.range_type) && ReadInt32(fd.get(), read.hardware_type);
    } else {
        read.range_type = kRangeOf001;
    }
    if (!whole)
        return ParameterFileRead::kWrongFile;
    p = read;
    return ParameterFileRead::kOk;
}

ParameterFileWrite WriteParameterFile(const std::filesystem::path& path, const dt_parameter& p,
                                      std::error_code* os_error)
{
    const std::vector<unsigned char> bytes = Serialise(p);
    const auto failure = ReplaceFileAtomically(path, bytes);
    if (!failure)
        return ParameterFileWrite::kOk;
    Report(os_error, failure->error);
    return failure->step == ReplaceFailure::Step::Create ? ParameterFileWrite::kCannotCreate
                                                         : ParameterFileWrite::kWriteFailed;
}

}  // namespace vlk
