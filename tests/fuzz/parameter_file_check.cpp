// The PC file rules on arbitrary bytes must hold exactly: the tag "001" or
// "002" with its zero byte decides; a file shorter than its version's 20 or
// 28 bytes is no parameter file and leaves the target as it was; "001" gives
// range type 2 and leaves the hardware type. A set read in is written and
// read back unchanged. (ReadParameterFile reads a file's bytes and applies
// these same rules.)

#include <cstring>
#include <optional>
#include <vector>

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

// Written and read again through the file rules, the set stays as it was.
std::string CheckRoundTrip(const vlk::dt_parameter& p)
{
    const std::vector<std::uint8_t> bytes = vlk::ParameterFileBytes(p);
    vlk::dt_parameter again = Unread();
    if (vlk::ParseParameterFile(bytes, again) != vlk::ParameterFileRead::Ok)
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
    vlk::dt_parameter read = Unread();
    const vlk::ParameterFileRead result = vlk::ParseParameterFile(input, read);
    const auto expected = Expected(input);
    if (!expected) {
        if (result != vlk::ParameterFileRead::WrongFile)
            return "a file without a tag or cut short was taken";
        return read == Unread() ? std::string() : "a refused file changed the set";
    }
    if (result != vlk::ParameterFileRead::Ok)
        return "a whole file with a right tag was refused";
    if (read != *expected)
        return "the set read differs from the file's bytes";
    return CheckRoundTrip(read);
}

}  // namespace fuzzcheck
