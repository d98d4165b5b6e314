/*
 * Finds a help or version switch among the arguments and prints the matching text to stdout,
 * giving 0 or 1 as the result.
 */
#include "platform/program_info.h"

#include <cstdio>
#include <string_view>

namespace vlk {

InfoSwitch FindInfoSwitch(int argc, char** argv)
{
    InfoSwitch found = InfoSwitch::None;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // Help returns at once and so wins in either order: "--version --help" gives Help.
        if (word == "--help" || word == "-h")
            return InfoSwitch::Help;
        if (word == "--version")
            found = InfoSwitch::Version;
    }
    return found;
}

std::string VersionText(const VlkModuleVersion& record)
{
    return std::string(record.name) + " " + FormatVersion(record) + "\n" + record.legal_copyright + "\n";
}

int AnswerInfoSwitch(InfoSwitch which, const std::string& usage)
{
    const std::string text = which == InfoSwitch::Version ? VersionText(*vlk_module_version()) : usage;
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Output is buffered, so a write error may show only here.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace vlk
