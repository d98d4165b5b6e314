/*
 * Cuts the first line from a stream and leaves the rest for another call.
 */
#include "password_file.h"

namespace zekctl {

std::optional<std::string> PasswordLine(std::istream& in)
{
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace zekctl
