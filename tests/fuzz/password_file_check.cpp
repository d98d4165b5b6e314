// A password file of any bytes: the password is its first line without the
// line end and without one CR before it; a file without a byte has none.

#include <sstream>

#include "fuzz_checks.h"
#include "password_file.h"

namespace fuzzcheck {

std::string CheckPasswordFile(Input input)
{
    const std::string content(input.begin(), input.end());
    std::istringstream in(content);
    const auto line = zekctl::PasswordLine(in);
    if (!line)
        return content.empty() ? std::string() : "a file with bytes gave no password";
    std::string expected = content.substr(0, content.find('\n'));
    if (!expected.empty() && expected.back() == '\r')
        expected.pop_back();
    return *line == expected ? std::string() : "the password is not the first line";
}

}  // namespace fuzzcheck
