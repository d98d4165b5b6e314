// zekctl: the relay's parameter and trip tables on the command line.

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    zekctl::Output output;
    const int status = zekctl::Run(words, output);
    std::fwrite(output.out.data(), 1, output.out.size(), stdout);
    std::fwrite(output.err.data(), 1, output.err.size(), stderr);
    if (std::fflush(stdout) != 0)
        return 1;
    return status;
}
