#pragma once
// The password in a password file (or on standard input): its first line,
// without the line end; a CR before the line end (a file written on
// Windows) is not part of it.

#include <istream>
#include <optional>
#include <string>

namespace zekctl {

// The first line, or nullopt when there is none (no byte at all).
std::optional<std::string> PasswordLine(std::istream& in);

}  // namespace zekctl
