#include "palmcallwire/set_names.h"

#include <cstring>

namespace palm {
namespace {

constexpr std::size_t kLongestUtf8Tail = 3;  // continuation bytes after a lead byte

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool IsStorableName(std::string_view name)
{
    return !name.empty() && name.size() <= kMaxNameBytes && name.find('\0') == std::string_view::npos;
}

std::string AdaptName(std::string_view name)
{
    if (name.size() <= kMaxNameBytes)
        return std::string(name);
    // Back off over the continuation bytes of a character that the cut would
    // split; bytes that are no UTF-8 are cut where they are.
    std::size_t cut = kMaxNameBytes;
    while (cut > kMaxNameBytes - kLongestUtf8Tail && IsContinuationByte(name[cut]))
        --cut;
    if (IsContinuationByte(name[cut]))
        cut = kMaxNameBytes;
    return std::string(name.substr(0, cut));
}

std::optional<std::string> NameOf(const dt_palm_set& set)
{
    const std::size_t length = strnlen(set.name, sizeof set.name);
    if (length == sizeof set.name)
        return std::nullopt;
    return std::string(set.name, length);
}

bool SetName(dt_palm_set& set, std::string_view name)
{
    if (!IsStorableName(name))
        return false;
    std::memset(set.name, 0, sizeof set.name);
    std::memcpy(set.name, name.data(), name.size());
    return true;
}

std::optional<std::string> PcFileName(std::string_view set_name)
{
    if (set_name.empty() || set_name == "." || set_name == ".." ||
        set_name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return std::nullopt;
    return std::string(set_name);
}

}  // namespace palm
