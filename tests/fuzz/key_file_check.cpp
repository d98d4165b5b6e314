// A settings key file of any bytes: what is read from it is written out and
// read again unchanged (header and values, in order), writing that again
// gives the same text, and reading one value by itself gives what the whole
// read gives for it.

#include "fuzz_checks.h"
#include "key_file.h"

namespace fuzzcheck {

std::string CheckKeyFile(Input input)
{
    using vlk::registry::FindInKeyFile;
    using vlk::registry::FormatKeyFile;
    using vlk::registry::ParseKeyFile;
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const auto first = ParseKeyFile(text);
    for (const auto& value : first.values()) {
        const auto alone = FindInKeyFile(text, value.name);
        if (!alone || !(*alone == value))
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
