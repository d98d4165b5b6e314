// A settings key file of any bytes: what is read from it is written out and
// read again unchanged (header and values, in order), writing that again
// gives the same text, and reading one value by itself gives what the whole
// read gives for it (for up to kLookedUp values spread over the key: each
// look-up scans the whole text).

#include "fuzz_checks.h"
#include "key_file.h"

namespace fuzzcheck {

namespace {

constexpr std::size_t kLookedUp = 8;

}  // namespace

std::string CheckKeyFile(Input input)
{
    using vlk::registry::FindInKeyFile;
    using vlk::registry::FormatKeyFile;
    using vlk::registry::ParseKeyFile;
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const auto first = ParseKeyFile(text);
    const auto& values = first.values();
    const std::size_t step = values.size() / kLookedUp + 1;
    for (std::size_t i = 0; i < values.size(); i += step) {
        const auto alone = FindInKeyFile(text, values[i].name);
        if (!alone || !(*alone == values[i]))
            return "a value read by itself differs from the whole read";
    }
    const std::string written = FormatKeyFile(first);
    const auto second = ParseKeyFile(written);
    if (second.header != first.header)
        return "the header changed through write and read";
    if (second.values() != first.values())
        return "the values changed through write and read";
    if (FormatKeyFile(second) != written)
        return "writing what was read back gives another text";
    return {};
}

}  // namespace fuzzcheck
