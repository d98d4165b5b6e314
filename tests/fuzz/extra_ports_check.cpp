// An "ExtraPorts" value of any bytes: every path taken is a piece of the
// value between ';'s, in order, without blanks around it and never empty;
// the paths joined with ';' give the same paths again.

#include "fuzz_checks.h"
#include "uartgate/serial_settings.h"

namespace fuzzcheck {

std::string CheckExtraPorts(Input input)
{
    const std::string value(input.begin(), input.end());
    const auto paths = uartgate::SplitExtraPorts(value);
    std::string joined;
    std::size_t at = 0;
    for (const std::string& path : paths) {
        constexpr std::string_view blanks = " \t\r\n";
        if (path.empty() || path.find(';') != std::string::npos || blanks.find(path.front()) != blanks.npos ||
            blanks.find(path.back()) != blanks.npos)
            return "a path is empty, holds a ';' or has blanks around it";
        at = value.find(path, at);
        if (at == std::string::npos)
            return "a path is not a piece of the value, in order";
        at += path.size();
        joined += (joined.empty() ? "" : ";") + path;
    }
    return uartgate::SplitExtraPorts(joined) == paths ? std::string() : "the joined paths split otherwise";
}

}  // namespace fuzzcheck
