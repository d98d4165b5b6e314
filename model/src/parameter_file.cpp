/*
 * Converts a parameter set to and from its binary file form and does the file access around that.
 * Reading goes from an open descriptor through a fixed buffer into ParseParameterFile; writing
 * builds the bytes first and hands them to ReplaceFileAtomically. Two layouts exist, told apart by
 * their tag: "001" holds the tag and the block, "002" adds the range type and the hardware type as
 * little-endian integers. System errors reach the caller through the optional os_error, which is
 * left alone on success and on WrongFile.
 */
#include "model/parameter_file.h"

#include "platform/atomic_file.h"
#include "platform/fd_io.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
constexpr std::size_t kLongestFile = kTagSize + 16 + 8;  // "002": tag, block, range and hardware type

// Has to run right after the failed call, since a later library call may overwrite errno.
std::error_code LastError() { return {errno, std::generic_category()}; }

void Report(std::error_code* out, std::error_code error)
{
    if (out)
        *out = error;
}

// The little-endian i32 at offset (the caller has checked the length).
std::int32_t Int32At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    const auto b = bytes.subspan(offset, 4);
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                     std::uint32_t{b[3]} << 24);
}

void AppendInt32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    // The lowest byte goes first: 258 becomes 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(u >> shift));
}

class ParameterFileCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "parameter file"; }
    std::string message(int) const override { return "not a regular file"; }
};

}  // namespace

std::error_code NotARegularFile()
{
    // Static because an error_code keeps only a pointer to its category, and categories compare by
    // address.
    static const ParameterFileCategory category;
    return {1, category};
}

ParameterFileRead ParseParameterFile(std::span<const std::uint8_t> bytes, dt_parameter& p)
{
    // The tag compares as zero-terminated text; a tag cut short never matches.
    const bool tagged = bytes.size() >= kTagSize;
    const bool v001 = tagged && std::memcmp(bytes.data(), kTag001, kTagSize) == 0;
    const bool v002 = tagged && std::memcmp(bytes.data(), kTag002, kTagSize) == 0;
    if (!v001 && !v002)
        return ParameterFileRead::WrongFile;
    // The whole of the version's length, or the file is no parameter file.
    const std::size_t length = kTagSize + p.block.size() + (v002 ? 8 : 0);
    // Needs 20 bytes for "001" and 28 for "002"; longer input passes and its rest is ignored.
    // Nothing has been written to p yet, so a refused file leaves it unchanged.
    if (bytes.size() < length)
        return ParameterFileRead::WrongFile;
    std::copy_n(bytes.begin() + kTagSize, p.block.size(), p.block.begin());
    // "001" carries no hardware type, so p keeps the one the caller put there.
    if (v001) {
        p.range_type = kRangeOf001;
    } else {
        p.range_type = Int32At(bytes, kTagSize + p.block.size());
        p.hardware_type = Int32At(bytes, kTagSize + p.block.size() + 4);
    }
    return ParameterFileRead::Ok;
}

std::vector<std::uint8_t> ParameterFileBytes(const dt_parameter& p)
{
    // Range type 0 selects the short layout, in which the hardware type is not stored either.
    const bool v002 = p.range_type != 0;
    const char* tag = v002 ? kTag002 : kTag001;
    std::vector<std::uint8_t> out;
    out.reserve(kTagSize + p.block.size() + 8);
    for (std::size_t i = 0; i < kTagSize; ++i)  // the text and its terminating zero
        out.push_back(static_cast<std::uint8_t>(tag[i]));
    out.insert(out.end(), p.block.begin(), p.block.end());
    if (v002) {
        AppendInt32(out, p.range_type);
        AppendInt32(out, p.hardware_type);
    }
    return out;
}

ParameterFileRead ReadParameterFile(const std::filesystem::path& path, dt_parameter& p,
                                    std::error_code* os_error)
{
    // Without waiting for a writer: a FIFO opens at once and is refused below.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        Report(os_error, LastError());
        return ParameterFileRead::CannotOpen;
    }
    // Looks at the opened descriptor rather than the path, so the type belongs to the very file
    // that is read.
    if (!S_ISREG(st.st_mode)) {
        Report(os_error, S_ISDIR(st.st_mode) ? std::make_error_code(std::errc::is_a_directory) : NotARegularFile());
        return ParameterFileRead::CannotOpen;
    }
    std::array<std::uint8_t, kLongestFile> bytes{};
    std::size_t size = 0;
    if (const std::error_code error = vlk::ReadUpTo(fd.get(), bytes.data(), bytes.size(), size)) {
        Report(os_error, error);
        return ParameterFileRead::CannotOpen;
    }
    // Passes on only the bytes read; otherwise zeros left in the buffer would count towards the
    // length of a short file.
    return ParseParameterFile(std::span(bytes.data(), size), p);
}

ParameterFileWrite WriteParameterFile(const std::filesystem::path& path, const dt_parameter& p,
                                      std::error_code* os_error)
{
    const std::vector<std::uint8_t> bytes = ParameterFileBytes(p);
    const auto failure = ReplaceFileAtomically(path, bytes);
    if (!failure)
        return ParameterFileWrite::Ok;
    Report(os_error, failure->error);
    return failure->step == ReplaceFailure::Step::Create ? ParameterFileWrite::CannotCreate
                                                         : ParameterFileWrite::WriteFailed;
}

}  // namespace vlk
