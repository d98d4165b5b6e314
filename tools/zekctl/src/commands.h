#pragma once
// zekctl's commands. Each is one row of the command table: its name, its
// usage, the options it takes and the function that runs it. A command
// writes its result into `out` and only a failing one writes `err`.

#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"

namespace zekctl {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kBadInput = 2;

struct Output {
    std::string out;
    std::string err;
};

struct Command {
    std::string_view name;
    std::string_view usage;    // arguments after the command name
    std::string_view summary;  // one line for the help
    std::vector<std::string_view> options;
    int (*run)(const Arguments& args, Output& output);
};

// The whole program: words after the program name.
int Run(const std::vector<std::string>& words, Output& output);

}  // namespace zekctl
