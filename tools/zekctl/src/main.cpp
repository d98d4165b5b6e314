// zekctl: ZEK relay parameter sets on the command line, the sets on the
// handheld, and the set-up of the frame hub, the serial line server and the
// passwords.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    zekctl::Output output;
    output.terminal = isatty(STDOUT_FILENO) == 1;
    output.progress = [](const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    };
    const int status = zekctl::Run(words, output);
    std::fwrite(output.out.data(), 1, output.out.size(), stdout);
    std::fwrite(output.err.data(), 1, output.err.size(), stderr);
    if (std::ferror(stdout) || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "zekctl: cannot write the output: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
