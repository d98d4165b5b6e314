#include "commands.h"

#include <algorithm>

#include "support.h"

namespace zekctl {
namespace {

int Help(const Arguments& args, Output& output);

const std::vector<Command>& Table()
{
    static const std::vector<Command> table = {
        {"show", "FILE [--hardware N] [--range N] [--csv]\n       zekctl show --hex HEX32 --hardware N --range N [--csv]",
         "the parameter table of a parameter file or of 16 block bytes (--csv: comma-separated values)",
         {"hex", "hardware", "range"}, Show, {}, {"csv"}},
        {"trip", "[--range N] [--csv]\n       zekctl trip --hex HEX20 --hardware N --range N [--csv]",
         "the relay's trip-value table, or that of a 10-byte trip record (--csv: comma-separated values)",
         {"hex", "hardware", "range"}, Trip, {}, {"csv"}},
        {"info", "", "the relay's library, version, label, hardware type and family", {}, Info},
        {"read", "[-o FILE] [--range N] [--csv]", "the relay's parameter table, or its set as a parameter file",
         {"output", "range"}, Read, {{'o', "output"}}, {"csv"}},
        {"write", "FILE [--password-file F]", "a parameter file into the relay, read back and compared",
         {"password-file"}, Write},
        {"diff", "A B [--range N]", "the rows in which two sets differ; A and B: FILE or relay", {"range"}, Diff},
        {"hub default-mapping", "[N]", "the frame hub's default mapping, or set it to server index N", {},
         HubDefaultMapping},
        {"hub clients", "", "the frame hub's clients and their routes, one route a line", {}, HubClients},
        {"line ports", "", "the serial line server's ports with their indexes", {}, LinePorts},
        {"line connect", "DEVICE|INDEX [--baud N]", "open the serial line server's line (default 19200 baud)",
         {"baud"}, LineConnect},
        {"line disconnect", "", "close the serial line server's line", {}, LineDisconnect},
        {"password set-write", "[--password-file F] [--old-password-file F]",
         "set or change the write password (root)", {"password-file", "old-password-file"}, PasswordSetWrite},
        {"password delete-write", "[--password-file F]", "delete the write password (root)", {"password-file"},
         PasswordDeleteWrite},
        {"password set-igr", "[--password-file F] [--old-password-file F]", "change the I>> password (root)",
         {"password-file", "old-password-file"}, PasswordSetIGr},
        {"password seed-initial", "[--password-file F]",
         "store the installation's initial I>> password (root, at install)", {"password-file"},
         PasswordSeedInitial},
        {"palm folder", "[PATH | --unset]", "the handheld's folder (a mount or sync folder), or set it", {},
         PalmFolder, {}, {"unset"}},
        {"palm list", "", "the names of the sets on the handheld, one a line", {}, PalmList},
        {"palm show", "NAME [--hardware N] [--range N]", "the parameter table of a set on the handheld",
         {"hardware", "range"}, PalmShow},
        {"palm import", "FILE... [--name NAME] [--force]", "parameter files onto the handheld, named as the files",
         {"name"}, PalmImport, {}, {"force"}},
        {"palm export", "NAME... | --all [--dir DIR | -o FILE] [--force]",
         "sets of the handheld into parameter files named as the sets", {"dir", "output"}, PalmExport,
         {{'o', "output"}}, {"all", "force"}},
        {"help", "[COMMAND]", "this text, or the usage of one command", {}, Help},
    };
    return table;
}

// The command that the first one or two words name, and how many they are.
const Command* Find(const std::vector<std::string>& words, std::size_t& used)
{
    const auto& table = Table();
    for (const Command& c : table) {
        if (words.size() >= 2 && c.name == words[0] + " " + words[1]) {
            used = 2;
            return &c;
        }
    }
    for (const Command& c : table) {
        if (!words.empty() && c.name == words[0]) {
            used = 1;
            return &c;
        }
    }
    return nullptr;
}

// "line connect, line disconnect, ..." for a group word, "" for any other.
std::string GroupMembers(const std::string& word)
{
    std::string members;
    for (const Command& c : Table()) {
        if (c.name.starts_with(word + " "))
            members += (members.empty() ? "" : ", ") + std::string(c.name);
    }
    return members;
}

std::string Usage(const Command& c)
{
    return "usage: zekctl " + std::string(c.name) + (c.usage.empty() ? "" : " " + std::string(c.usage)) + "\n";
}

std::string GeneralHelp()
{
    std::string text =
        "usage: zekctl COMMAND [ARGUMENTS]\n"
        "Reads, writes and compares ZEK relay parameter sets as the program's tables\n"
        "(one row a line, columns separated by a tab), copies sets to and from the handheld,\n"
        "and sets up the frame hub, the serial line server and the passwords.\n\ncommands:\n";
    constexpr std::size_t kColumn = 24;
    for (const Command& c : Table()) {
        text += "  " + std::string(c.name) + std::string(kColumn - std::min(c.name.size(), kColumn - 1), ' ') +
                std::string(c.summary) + "\n";
    }
    text +=
        "\nHEX32 is bytes 0..15 of a block, HEX20 bytes 0..9 of a trip record, as hex digits.\n"
        "--hardware N is the hardware type (1, 2, 3, 4, 6, 10), --range N the range type\n"
        "(1..6 = W1..W6, 7 = relative). For a FILE they replace the file's values. The relay\n"
        "has no range type: read and trip take 7 or --range N; diff takes --range N, else the\n"
        "range type of the file it compares with.\n"
        "Passwords are asked on the terminal without echo, a new one twice; --password-file F\n"
        "reads one from the first line of F (- for standard input).\n"
        "The handheld keeps bytes 0..7 of a set and a name of at most 32 bytes (a longer one\n"
        "is cut); its sets read as hardware type 3, range 7. Nothing is overwritten on the\n"
        "handheld or the PC unless --force is given.\n"
        "Exit status: 0 done, 1 the sets differ (diff), 2 bad input, 3 the relay, the line,\n"
        "the frame hub, the bus or the handheld failed, 4 password refused, 5 the settings\n"
        "cannot be written (the machine settings need root).\n";
    return text;
}

int Help(const Arguments& args, Output& output)
{
    if (args.positional.empty()) {
        output.out = GeneralHelp();
        return kOk;
    }
    std::size_t used = 0;
    const Command* c = args.positional.size() <= 2 ? Find(args.positional, used) : nullptr;
    if (!c || used != args.positional.size())
        return Fail(output, "no such command '" + args.positional[0] + "'");
    output.out = Usage(*c);
    return kOk;
}

}  // namespace

int Run(const std::vector<std::string>& words, Output& output)
{
    if (words.empty()) {
        output.err = GeneralHelp();
        return kBadInput;
    }
    if (words[0] == "--help" || words[0] == "-h") {
        output.out = GeneralHelp();
        return kOk;
    }
    std::size_t used = 0;
    const Command* command = Find(words, used);
    if (!command) {
        const std::string members = GroupMembers(words[0]);
        if (!members.empty())
            return Fail(output, "'" + words[0] + "' needs one of: " + members);
        return Fail(output, "unknown command '" + words[0] + "' (see zekctl --help)");
    }
    Arguments args;
    std::string error;
    if (!ParseArguments({words.begin() + static_cast<std::ptrdiff_t>(used), words.end()}, command->options, args,
                        error, command->short_options, command->flags))
        return Fail(output, error + "\n" + Usage(*command));
    if (args.help) {
        output.out = Usage(*command);
        return kOk;
    }
    return command->run(args, output);
}

}  // namespace zekctl
