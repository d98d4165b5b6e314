// zekctl's command line readers on any words: ParseArguments takes only
// known options, each once, and what it made of the words, spelled again as
// "--name=value" words, reads back the same; a whole number reads back from
// its decimal text; hex input reads back from its lowercase digits.
//
// Input: byte 0 the byte count for the hex reader (% 21); the rest is split
// at NUL bytes into words, which also serve as number and hex texts.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "fuzz_checks.h"

namespace fuzzcheck {

namespace {

const std::vector<std::string_view> kKnown = {"range", "hex", "hardware", "output", "password-file"};
const std::vector<zekctl::ShortOption> kShort = {{'o', "output"}};

std::vector<std::string> Words(Input input)
{
    std::vector<std::string> words(1);
    for (const std::uint8_t b : input) {
        if (b == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(b);
    }
    return words;
}

// The words that say the same as a parse result.
std::vector<std::string> Spelled(const zekctl::Arguments& args)
{
    std::vector<std::string> words;
    if (args.help)
        words.push_back("--help");
    for (const auto& [name, value] : args.options)
        words.push_back("--" + name + "=" + value);
    words.insert(words.end(), args.positional.begin(), args.positional.end());
    return words;
}

std::string CheckParse(const std::vector<std::string>& words)
{
    zekctl::Arguments args;
    std::string error;
    if (!zekctl::ParseArguments(words, kKnown, args, error, kShort))
        return error.empty() ? "a refusal without a reason" : std::string();
    for (const auto& [name, value] : args.options) {
        if (std::find(kKnown.begin(), kKnown.end(), name) == kKnown.end())
            return "an unknown option was taken";
    }
    zekctl::Arguments again;
    if (!zekctl::ParseArguments(Spelled(args), kKnown, again, error, kShort))
        return "the words of a parse result are refused: " + error;
    if (again.options != args.options || again.positional != args.positional || again.help != args.help)
        return "the words of a parse result read as something else";
    return {};
}

std::string CheckNumberAndHex(const std::string& text, std::size_t bytes)
{
    if (const auto number = zekctl::ParseInt32(text); number && zekctl::ParseInt32(std::to_string(*number)) != number)
        return "a number does not read back from its decimal text";
    const auto hex = zekctl::ParseHex(text, bytes);
    if (!hex)
        return {};
    if (hex->size() != bytes)
        return "hex input of another byte count was taken";
    std::string digits;
    for (const std::uint8_t b : *hex) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        digits += two;
    }
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    return lower == digits ? std::string() : "hex input does not read back from its digits";
}

}  // namespace

std::string CheckZekctlArguments(Input input)
{
    if (input.empty())
        return {};
    const std::size_t bytes = input[0] % 21;
    const std::vector<std::string> words = Words(input.subspan(1));
    if (std::string fault = CheckParse(words); !fault.empty())
        return fault;
    for (const std::string& word : words) {
        if (std::string fault = CheckNumberAndHex(word, bytes); !fault.empty())
            return fault;
    }
    return {};
}

}  // namespace fuzzcheck
