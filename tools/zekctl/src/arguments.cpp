/*
 * Turns command-line words into options and positional words in one pass from left to right. Each
 * word first gets its long spelling, so the checks and the stored names deal with one form, and an
 * option's value may come from the same word or the next. The first error ends the pass with a
 * message. The number and hex readers are separate helpers that accept a text as a whole or return
 * nothing.
 */
#include "arguments.h"

#include <algorithm>
#include <charconv>

namespace zekctl {

namespace {

// "-o" as "--output"; the word unchanged when it is no short option.
std::string LongSpelling(const std::string& word, const std::vector<ShortOption>& short_options)
{
    if (word.size() != 2 || word[0] != '-')
        return word;
    for (const ShortOption& s : short_options) {
        if (s.letter == word[1])
            return "--" + std::string(s.name);
    }
    return word;
}

}  // namespace

bool ParseArguments(const std::vector<std::string>& words, const std::vector<std::string_view>& known,
                    Arguments& out, std::string& error, const std::vector<ShortOption>& short_options,
                    const std::vector<std::string_view>& flags)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string word = LongSpelling(words[i], short_options);
        if (word == "--help" || word == "-h") {
            out.help = true;
            continue;
        }
        // A lone "-" and an empty word are positional, while "--" alone and a one-dash word with
        // no long spelling, such as "-oFILE", are refused.
        if (word.size() < 2 || word.compare(0, 2, "--") != 0 || word == "--") {
            if (!word.empty() && word[0] == '-' && word != "-") {
                error = "unknown option '" + word + "'";
                return false;
            }
            out.positional.push_back(word);
            continue;
        }
        // For "--range=7" equals is 7, so the name is the 5 characters "range" and the value
        // starts at index 8.
        const std::size_t equals = word.find('=');
        std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const bool flag = std::find(flags.begin(), flags.end(), name) != flags.end();
        if (!flag && std::find(known.begin(), known.end(), name) == known.end()) {
            error = "unknown option '--" + name + "'";
            return false;
        }
        std::string value;
        if (flag) {
            if (equals != std::string::npos) {
                error = "option '--" + name + "' takes no value";
                return false;
            }
        } else if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            // The next word is taken whatever it looks like, so "--range -3" stores "-3"; the
            // extra step of i keeps it from being read again as an option.
            value = words[++i];
        } else {
            error = "option '--" + name + "' needs a value";
            return false;
        }
        // "-o a --output b" is caught too, since both are stored as "output".
        if (!out.options.emplace(name, value).second) {
            error = "option '--" + name + "' given twice";
            return false;
        }
    }
    return true;
}

std::optional<std::int32_t> ParseInt32(std::string_view text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "7x" fails on ptr and a number
    // beyond 32 bits on ec.
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text, std::size_t bytes)
{
    if (text.size() != 2 * bytes)
        return std::nullopt;
    std::vector<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        const char* first = text.data() + 2 * i;
        const auto [ptr, ec] = std::from_chars(first, first + 2, out[i], 16);
        // A pair like "0g" stops after one digit and is refused; "0aFF" gives the bytes 10 and
        // 255.
        if (ec != std::errc() || ptr != first + 2)
            return std::nullopt;
    }
    return out;
}

}  // namespace zekctl
