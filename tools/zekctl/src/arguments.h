#pragma once
// Command-line words split into options ("--name VALUE" or "--name=VALUE")
// and positional words, and the strict number and hex readers behind them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zekctl {

struct Arguments {
    std::map<std::string, std::string, std::less<>> options;  // without the leading "--"
    std::vector<std::string> positional;
    bool help = false;  // "--help" or "-h" was given
};

// A one-letter spelling of an option: "-o FILE" for "--output FILE".
struct ShortOption {
    char letter;
    std::string_view name;
};

// Splits words; an option in `known` (or the short spelling of one) takes a
// value, an option in `flags` takes none and is stored with the value "".
// False with a message in *error for an unknown or repeated option, a
// missing value or a value given to a flag.
bool ParseArguments(const std::vector<std::string>& words, const std::vector<std::string_view>& known,
                    Arguments& out, std::string& error, const std::vector<ShortOption>& short_options = {},
                    const std::vector<std::string_view>& flags = {});

// A whole decimal i32 ("-3", "7"), nothing else.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// Exactly `bytes` bytes written as 2 x bytes hex digits, either case.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text, std::size_t bytes);

}  // namespace zekctl
