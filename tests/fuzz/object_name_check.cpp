// Names that callers choose over the bus become names of system objects
// (semaphores, lock files): of only the plain bytes [A-Za-z0-9_.{}-], %XX
// escapes and, for a name cut at the cap, '~' and a hash at the end; never
// longer than the cap; the same name always gives the same object name, two
// names never the same one, and a name under the cap reads back from it.
//
// Input: two names, split at the first 0xFF byte (the second empty when
// there is none).

#include <algorithm>
#include <optional>
#include <string>

#include "fuzz_checks.h"
#include "object_name.h"
#include "platform/events.h"

namespace fuzzcheck {

namespace {

constexpr std::size_t kCaps[] = {200, 40};

bool Plain(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '{' || c == '}' || c == '-';
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The name an object name was made from; nullopt when it is no such name
// or it was cut (then *cut is set when the form of a cut name holds).
std::optional<std::string> Decode(std::string_view made, bool* cut)
{
    std::string out;
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (Plain(made[i])) {
            out += made[i];
        } else if (made[i] == '%' && i + 2 < made.size() && Hex(made[i + 1]) >= 0 && Hex(made[i + 2]) >= 0) {
            out += static_cast<char>(Hex(made[i + 1]) * 16 + Hex(made[i + 2]));
            i += 2;
        } else if (made[i] == '~' && made.size() - i == 17 &&
                   std::all_of(made.begin() + static_cast<std::ptrdiff_t>(i) + 1, made.end(),
                               [](char c) { return Hex(c) >= 0; })) {
            *cut = true;
            return std::nullopt;
        } else if (made[i] == '%' && made.size() - i < 3 + 17 && made.find('~', i) != std::string_view::npos) {
            // an escape cut short by the cap, before the hash
            i = made.find('~', i) - 1;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::string CheckObjectName(Input input)
{
    const std::string_view all(reinterpret_cast<const char*>(input.data()), input.size());
    const std::size_t split = all.find('\xff');
    const std::string_view first = all.substr(0, split);
    const std::string_view second = split == std::string_view::npos ? std::string_view() : all.substr(split + 1);
    for (const std::size_t cap : kCaps) {
        const std::string a = vlk::detail::ObjectName("p-", first, cap);
        if (a.size() > cap)
            return "an object name is longer than its cap";
        if (!a.starts_with("p-"))
            return "an object name lost its prefix";
        if (a != vlk::detail::ObjectName("p-", first, cap))
            return "one name gave two object names";
        bool cut = false;
        const auto back = Decode(std::string_view(a).substr(2), &cut);
        if (!back && !cut)
            return "an object name holds a byte outside its alphabet";
        if (back && *back != first)
            return "an object name does not read back as its name";
        if (first != second && a == vlk::detail::ObjectName("p-", second, cap))
            return "two names gave the same object name";
    }
    const std::string event = vlk::NamedEvent::SystemName(std::string(first));
    if (event.empty() || event[0] != '/' || event.find('/', 1) != std::string::npos)
        return "an event's system name is no single path element";
    return {};
}

}  // namespace fuzzcheck
