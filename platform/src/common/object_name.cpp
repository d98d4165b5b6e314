/*
 * Escapes a name byte by byte and, when prefix and name together exceed the cap, shortens the
 * result and ends it with a hash.
 */
#include "object_name.h"

#include <cstdint>

namespace vlk::detail {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool PlainByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '{' || c == '}' || c == '-';
}

std::uint64_t Fnv1a(std::string_view text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::string ObjectName(std::string_view prefix, std::string_view name, std::size_t cap)
{
    std::string out(prefix);
    for (unsigned char c : name) {
        if (PlainByte(c)) {
            out += static_cast<char>(c);
        } else {
            // For example, '/' is 0x2F and becomes "%2F".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (out.size() <= cap)
        return out;
    // Hashes the unescaped name without the prefix.
    const std::uint64_t h = Fnv1a(name);
    std::string suffix = "~";
    for (int shift = 60; shift >= 0; shift -= 4)
        suffix += kHex[(h >> shift) & 15];
    // The suffix has 17 characters, so a cap of 200 keeps 183; cap must be at least 17.
    return out.substr(0, cap - suffix.size()) + suffix;
}

}  // namespace vlk::detail
