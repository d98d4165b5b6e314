/*
 * Holds the table of zekctl's commands and takes a command line to the handler its row names. Run
 * strips leading -v and -q, finds the row by the first one or two words, turns the row's options
 * into the parser's lists, parses the remaining words and calls the handler. The help texts are
 * built from the same rows, so a new row reaches the parser and the help together. Text is left in
 * the Output object, and the returned number is the exit status.
 */
#include "commands.h"

#include <algorithm>

#include "platform/program_info.h"
#include "support.h"

namespace zekctl {
namespace {

// Declared ahead because the table names Help as a handler, while Help itself searches the table.
int Help(const Arguments& args, Output& output);

// Options that several commands share.
constexpr CommandOption kCsv{"csv", "",
                             "print comma-separated values (name, value, unit, pick-up) instead of the table"};
// The empty second field makes this a flag: ListsOf sorts options by it, and OptionLine prints a
// placeholder only when there is one.
constexpr CommandOption kJson{"json", "", "print the rows as a JSON array of objects, for scripts"};
constexpr CommandOption kHex{"hex", "HEX", "take the bytes given as hex digits instead of a file or the relay"};
constexpr CommandOption kHardware{"hardware", "N",
                                  "the hardware type (1, 2, 3, 4, 6, 10); for a FILE it replaces the file's"};
constexpr CommandOption kRange{"range", "N",
                               "the range type (1..6 = W1..W6, 7 = relative); for a FILE it replaces the file's"};
constexpr CommandOption kPasswordFile{
    "password-file", "F", "read the password from the first line of F (- for standard input) instead of asking"};
constexpr CommandOption kOldPasswordFile{"old-password-file", "F",
                                         "read the current password from the first line of F (- for standard input)"};
constexpr CommandOption kNoRecord{"no-record", "", "keep no settings record of this run (for scripted tests only)"};
constexpr CommandOption kForce{"force", "", "overwrite a set or a file that exists"};

// Options of every command.
constexpr CommandOption kCommonOptions[] = {
    {"verbose", "", "also tell each step, such as the libraries tried on the way to the relay", 'v'},
    {"quiet", "", "print nothing but the data and the errors", 'q'},
    {"help", "", "this text", 'h'},
};

// One row for each command: name, usage, summary, options, handler. A name with a space belongs to
// a group, and its first word is not a command by itself. The order of the rows is the order in
// the help. Where an option means something special to a command, such as another default, the row
// spells it out instead of using the shared constant.
const std::vector<Command>& Table()
{
    // Built on the first call and kept until the program ends, so the pointers that Find returns
    // into it stay valid.
    static const std::vector<Command> table = {
        {"show",
         "FILE [--hardware N] [--range N] [--csv | --json]\n"
         "       zekctl show --hex HEX32 --hardware N --range N [--csv | --json]",
         "the parameter table of a parameter file or of 16 block bytes",
         {kHex, kHardware, kRange, kCsv, kJson}, Show},
        {"trip", "[--range N] [--csv | --json]\n       zekctl trip --hex HEX20 --hardware N --range N [--csv | --json]",
         "the relay's trip-value table, or that of a 10-byte trip record",
         {kHex, {"hardware", "N", "the hardware type of the record given with --hex"},
          {"range", "N", "the range type the currents are shown in (1..6 = W1..W6, 7 = relative, the default)"}, kCsv,
          kJson, kNoRecord},
         Trip},
        {"info", "", "the relay's library, version, label, hardware type and family", {}, Info},
        {"read", "[-o FILE [--force]] [--range N] [--csv | --json]",
         "the relay's parameter table, or its set as a parameter file",
         {{"output", "FILE", "write the relay's set into the parameter file FILE instead of printing it", 'o'},
          {"range", "N", "the range type of the table or file (1..6 = W1..W6, 7 = relative, the default)"}, kCsv,
          kJson, kForce, kNoRecord},
         Read},
        {"write", "FILE [--password-file F]", "a parameter file into the relay, read back and compared",
         {{"password-file", "F", "read the write password from the first line of F (- for standard input)"},
          kNoRecord},
         Write},
        {"diff", "A B [--range N]", "the rows in which two sets differ; A and B: FILE or relay",
         {{"range", "N", "compare both sets in this range type (1..6 = W1..W6, 7 = relative)"}, kNoRecord}, Diff},
        {"grade", "FILE[:RATIO] FILE[:RATIO]... [--margin S] [--csv | --json]",
         "whether relays in series grade: the smallest time margin of each pair, the most downstream set first",
         {{"margin", "S", "the grading margin in seconds that each pair must keep (default 0.3)"},
          {"csv", "", "print comma-separated values instead of the table"},
          {"json", "", "print the rows as a JSON array of objects, for scripts"}},
         Grade},
        {"new", "--hardware N [-o FILE] [--force]", "a parameter file with the default set of a hardware type",
         {{"hardware", "N", "the hardware type (1, 2, 3, 4, 6, 10)"},
          {"output", "FILE", "the file to write (default: new.zek)", 'o'}, kForce},
         New},
        {"set", "FILE ROW VALUE [--password-file F]", "change one row of a parameter file, as the edit dialogs do",
         {{"password-file", "F",
           "read the I>> password, which the rows of the I>> stage need, from the first line of F (- for standard "
           "input)"}},
         Set},
        {"records list", "[--since DATE] [--bay NAME] [--json | --csv]",
         "the settings records, newest first: short id, time, user, operation, result, bay, file",
         {{"since", "DATE", "only records taken on or after DATE (YYYY-MM-DD, or YYYY-MM-DD HH:MM, local time)"},
          {"bay", "NAME", "only the records of the bay NAME"},
          {"csv", "", "print comma-separated values with every field"},
          {"json", "", "print a JSON array of objects with every field"}},
         RecordsList},
        {"records show", "ID [--json]", "one settings record, with the rows that changed from as found to as left",
         {{"json", "", "print the record as a JSON object"}}, RecordsShow},
        {"records note", "ID TEXT", "set the note of a record (TEXT - reads it from standard input)", {},
         RecordsNote},
        {"records bay", "ID NAME", "set the bay of a record (NAME - reads it from standard input)", {}, RecordsBay},
        {"records export", "[--csv]", "every settings record as comma-separated values",
         {{"csv", "", "comma-separated values (the only form)"}}, RecordsExport},
        {"hub default-mapping", "[N]", "the frame hub's default mapping, or set it to server index N", {},
         HubDefaultMapping},
        {"hub clients", "", "the frame hub's clients and their routes, one route a line", {}, HubClients},
        {"line ports", "", "the serial line server's ports with their indexes", {}, LinePorts},
        {"line connect", "DEVICE|URL|INDEX [--baud N]",
         "open the serial line server's line (URL: rfc2217://HOST:PORT or tcp://HOST:PORT, rfc2217s:// or tcps:// "
         "over TLS)",
         {{"baud", "N", "the line's rate in baud (default 19200)"}}, LineConnect},
        {"line disconnect", "", "close the serial line server's line", {}, LineDisconnect},
        {"line forget", "DEVICE|URL", "remove a device or network port from the serial line server's extra ports", {},
         LineForget},
        {"password set-write", "[--password-file F] [--old-password-file F]",
         "set or change the write password (root)",
         {{"password-file", "F",
           "read the new password from the first line of F (- for standard input); its second line may hold the "
           "current one"},
          kOldPasswordFile},
         PasswordSetWrite},
        {"password delete-write", "[--password-file F]", "delete the write password (root)",
         {{"password-file", "F", "read the current write password from the first line of F (- for standard input)"}},
         PasswordDeleteWrite},
        {"password set-igr", "[--password-file F] [--old-password-file F]", "change the I>> password (root)",
         {{"password-file", "F",
           "read the new password from the first line of F (- for standard input); its second line may hold the "
           "current one"},
          kOldPasswordFile},
         PasswordSetIGr},
        {"password seed-initial", "[--password-file F]",
         "store the installation's initial I>> password (root, at install)", {kPasswordFile}, PasswordSeedInitial},
        {"palm folder", "[PATH | --unset]", "the handheld's folder (a mount or sync folder), or set it",
         {{"unset", "", "forget the folder: no handheld is connected"}}, PalmFolder},
        {"palm list", "", "the names of the sets on the handheld, one a line", {}, PalmList},
        {"palm show", "NAME [--hardware N] [--range N] [--csv | --json]",
         "the parameter table of a set on the handheld",
         {{"hardware", "N", "show the set as this hardware type (default 3)"},
          {"range", "N", "show the set in this range type (default 7, relative)"}, kCsv, kJson},
         PalmShow},
        {"palm import", "FILE... [--name NAME] [--force]", "parameter files onto the handheld, named as the files",
         {{"name", "NAME", "the name of the set on the handheld (one FILE only)"}, kForce}, PalmImport},
        {"palm export", "NAME... | --all [--dir DIR | -o FILE] [--force]",
         "sets of the handheld into parameter files named as the sets",
         {{"all", "", "export every set of the handheld"},
          {"dir", "DIR", "the folder the files go into (default: the current folder)"},
          {"output", "FILE", "the file for a single set", 'o'}, kForce},
         PalmExport},
        {"help", "[COMMAND]", "this text, or the usage of one command", {}, Help},
    };
    return table;
}

// The command that the first one or two words name, and how many they are.
const Command* Find(const std::vector<std::string>& words, std::size_t& used)
{
    const auto& table = Table();
    // Two-word names are tried first. For \"hub clients\" this sets used to 2; for \"show a.zek\"
    // no row matches the joined words, and the loop below finds \"show\" with used at 1.
    for (const Command& c : table) {
        if (words.size() >= 2 && c.name == words[0] + " " + words[1]) {
            used = 2;
            return &c;
        }
    }
    // A group word alone, such as \"hub\", matches no row here either, because its rows carry both
    // words. Find then returns null and leaves used as the caller set it.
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
        // The space keeps part of a word from matching: \"pass\" finds nothing, while \"password\"
        // finds its commands. An empty word finds nothing either, since no name starts with a
        // space.
        if (c.name.starts_with(word + " "))
            members += (members.empty() ? "" : ", ") + std::string(c.name);
    }
    return members;
}

// A usage text may hold a line break and a second form, as that of show does; the final newline is
// added here, so callers append their text directly.
std::string Usage(const Command& c)
{
    return "usage: zekctl " + std::string(c.name) + (c.usage.empty() ? "" : " " + std::string(c.usage)) + "\n";
}

std::string OptionLine(const CommandOption& o)
{
    // Width up to the help sentence. \"-o, --output FILE\" has 17 characters and gets 9 spaces; an
    // option without a letter starts with four spaces, so the long names line up. The limit of
    // kColumn - 1 leaves at least one space after a longer spelling and keeps the unsigned
    // subtraction from wrapping.
    constexpr std::size_t kColumn = 26;
    std::string spelling = o.letter ? std::string("-") + o.letter + ", " : std::string("    ");
    spelling += "--" + std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
    return "  " + spelling + std::string(kColumn - std::min(spelling.size(), kColumn - 1), ' ') + std::string(o.help) +
           "\n";
}

// The usage, the summary and every option with its sentence.
std::string CommandHelp(const Command& c)
{
    // The period after the summary is added here, so the summaries in the table must not end with
    // one.
    std::string text = Usage(c) + std::string(c.summary) + ".\n\noptions:\n";
    for (const CommandOption& o : c.options)
        text += OptionLine(o);
    for (const CommandOption& o : kCommonOptions)
        text += OptionLine(o);
    return text;
}

// "  name    summary" as the lists of commands show it.
std::string CommandLine(const Command& c)
{
    // Works as in OptionLine. The longest names now, such as \"password delete-write\", have 21
    // characters and get 3 spaces; a name of 24 or more would push its summary out of line.
    constexpr std::size_t kColumn = 24;
    return "  " + std::string(c.name) + std::string(kColumn - std::min(c.name.size(), kColumn - 1), ' ') +
           std::string(c.summary) + "\n";
}

// The commands of a group ("hub"): each with its summary.
std::string GroupHelp(const std::string& group)
{
    // Does not check the word: for one that is no group the list would be empty, so Run and Help
    // ask GroupMembers first.
    std::string text = "usage: zekctl " + group + " COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const Command& c : Table()) {
        if (c.name.starts_with(group + " "))
            text += CommandLine(c);
    }
    return text + "\n'zekctl help " + group + " COMMAND' lists the options of one command.\n";
}

std::string GeneralHelp()
{
    std::string text =
        "usage: zekctl [-v | -q] COMMAND [ARGUMENTS]\n"
        "Reads, writes and compares ZEK relay parameter sets as the program's tables\n"
        "(one row a line, columns separated by a tab), copies sets to and from the handheld,\n"
        "and sets up the frame hub, the serial line server and the passwords.\n\ncommands:\n";
    for (const Command& c : Table())
        text += CommandLine(c);
    text += "\noptions of every command:\n";
    for (const CommandOption& o : kCommonOptions)
        text += OptionLine(o);
    // Listed by hand because it is not an option of every command: Run takes --version only as the
    // first word, and it is missing from the lists given to the parser.
    text += OptionLine({"version", "", "the program's version"});
    text +=
        "\n'zekctl help COMMAND' (or COMMAND --help) lists the options of one command.\n"
        "HEX32 is bytes 0..15 of a block, HEX20 bytes 0..9 of a trip record, as hex digits.\n"
        "--hardware N is the hardware type (1, 2, 3, 4, 6, 10), --range N the range type\n"
        "(1..6 = W1..W6, 7 = relative). For a FILE they replace the file's values. The relay\n"
        "has no range type: read and trip take 7 or --range N; diff takes --range N for both\n"
        "sets, else the range type of the file it compares with.\n"
        "ROW is a row's name as show prints it (\"Faktor I>\") or its number (\"row\" in\n"
        "show --json); VALUE is written as show prints it (\"1.20\", \"0.50\", \"EXIT\",\n"
        "\"DEFINITE_TIME\"), within the limits of the edit dialogs.\n"
        "Passwords are asked on the terminal without echo, a new one twice; --password-file F\n"
        "reads one from the first line of F (- for standard input).\n"
        "The handheld keeps bytes 0..7 of a set and a name of at most 32 bytes (a longer one\n"
        "is cut); its sets read as hardware type 3, range 7. Nothing is overwritten on the\n"
        "handheld or the PC unless --force is given.\n"
        "The relay commands keep a settings record of each read and write (the block as\n"
        "found, as written and as left) in the records database; ID is a record's id or\n"
        "its first characters (at least 4), as records list shows them.\n"
        "grade takes RATIO as PRIMARY/SECONDARY (\"400/1\") or PRIMARY: the primary amperes\n"
        "per ampere of the set, or per I min for a relative set. Without ratios the sets must\n"
        "share a unit (all in amperes, or all relative); with them the currents are primary.\n"
        "Exit status: 0 done, 1 the sets differ (diff) or a pair does not grade (grade),\n"
        "2 bad input, 3 the relay, the line, the frame hub, the bus or the handheld failed,\n"
        "4 password refused, 5 the settings cannot be written (the machine settings need root).\n";
    return text;
}

int Help(const Arguments& args, Output& output)
{
    // From here on at least one word is present, which the uses of positional[0] below rely on.
    if (args.positional.empty()) {
        output.out = GeneralHelp();
        return kOk;
    }
    // One word that names a group gets the group's list. With two words, as in \"help hub
    // clients\", this is skipped and the command is looked up.
    if (args.positional.size() == 1 && !GroupMembers(args.positional[0]).empty()) {
        output.out = GroupHelp(args.positional[0]);
        return kOk;
    }
    std::size_t used = 0;
    // No command name has more than two words, so a longer request is refused without a search.
    const Command* c = args.positional.size() <= 2 ? Find(args.positional, used) : nullptr;
    // Find is content with a matching first word, so the count has to agree as well: for \"help
    // show trip\" it finds show with used at 1, but two words were given, and the request fails.
    if (!c || used != args.positional.size())
        return Fail(output, "no such command '" + args.positional[0] + "'");
    output.out = CommandHelp(*c);
    return kOk;
}

// The parser's lists of a command's options: with a value, flags, letters.
struct ParserLists {
    // Option names that take a value. The views here and below point at the texts of the table and
    // of kCommonOptions, which outlive the lists.
    std::vector<std::string_view> known;
    std::vector<std::string_view> flags;
    std::vector<ShortOption> letters;
};

ParserLists ListsOf(const Command& c)
{
    ParserLists lists;
    // For read this puts output and range among the options with a value, and csv, json, force and
    // no-record among the flags; output also gets the letter o.
    for (const CommandOption& o : c.options) {
        (o.value.empty() ? lists.flags : lists.known).push_back(o.name);
        if (o.letter)
            lists.letters.push_back({o.letter, o.name});
    }
    // The common options take no value, so they go to the flags without a look at the value field.
    for (const CommandOption& o : kCommonOptions) {
        if (o.name != "help")  // the parser knows it
            lists.flags.push_back(o.name);
        // The letter h is left out along with the name help: the parser handles both and reports
        // them through args.help.
        if (o.letter != 'h')
            lists.letters.push_back({o.letter, o.name});
    }
    return lists;
}

// -v and -q before the command word; false with a message when both are given.
bool TakeLeadingVerbosity(std::vector<std::string>& words, Output& output)
{
    // Counts the leading words that are verbosity options and stops at the first other word, so a
    // -v after the command is left to the parser. Repeating one does no harm: \"-v -v show\" takes
    // two words.
    std::size_t taken = 0;
    bool verbose = false, quiet = false;
    for (; taken < words.size(); ++taken) {
        const std::string& w = words[taken];
        if (w == "-v" || w == "--verbose")
            verbose = true;
        else if (w == "-q" || w == "--quiet")
            quiet = true;
        else
            break;
    }
    // Removed even when both were given, so that words[0] is the command, or the list is empty,
    // afterwards.
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(taken));
    // Returns before the output is touched; the message itself is written by Run.
    if (verbose && quiet)
        return false;
    // Set only when asked for, so without either option the verbosity stays as the caller of Run
    // left it.
    if (verbose)
        output.verbosity = Verbosity::Verbose;
    if (quiet)
        output.verbosity = Verbosity::Quiet;
    return true;
}

}  // namespace

// The steps depend on their order: leading verbosity first, then the words that stand in place of
// a command, then the lookup, and only then the parser, because the options it accepts depend on
// the command found.
int Run(const std::vector<std::string>& given, Output& output)
{
    std::vector<std::string> words = given;
    if (!TakeLeadingVerbosity(words, output))
        return Fail(output, "-v and -q exclude each other");
    // Also reached by \"zekctl -v\" alone. The help goes to the error text with a bad-input status
    // here, while a requested help below goes to the normal output with kOk, so a script can tell
    // them apart.
    if (words.empty()) {
        output.err = GeneralHelp();
        return kBadInput;
    }
    if (words[0] == "--help" || words[0] == "-h") {
        output.out = GeneralHelp();
        return kOk;
    }
    if (words[0] == "--version") {
        output.out = vlk::VersionText(*vlk_module_version());
        return kOk;
    }
    std::size_t used = 0;
    const Command* command = Find(words, used);
    if (!command) {
        // The first word may still name a group. \"hub --help\" prints the group's list, \"hub\"
        // or \"hub foo\" fails with its commands named, and a word that is neither command nor
        // group fails as unknown.
        const std::string members = GroupMembers(words[0]);
        // The size is checked before words[1] is read, since the group word may stand alone.
        if (!members.empty() && words.size() == 2 && (words[1] == "--help" || words[1] == "-h")) {
            output.out = GroupHelp(words[0]);
            return kOk;
        }
        if (!members.empty())
            return Fail(output, "'" + words[0] + "' needs one of: " + members);
        return Fail(output, "unknown command '" + words[0] + "' (see zekctl --help)");
    }
    Arguments args;
    std::string error;
    const ParserLists lists = ListsOf(*command);
    // Passes on the words after the command's name: used is 1 or 2, so both words of \"line
    // connect\" are skipped. On failure the parser's message is followed by the usage of this
    // command.
    if (!ParseArguments({words.begin() + static_cast<std::ptrdiff_t>(used), words.end()}, lists.known, args, error,
                        lists.letters, lists.flags))
        return Fail(output, error + "\n" + Usage(*command));
    // Comes before the remaining checks and the handler, so \"show --help\" works without a FILE.
    // The parser has run by then, so an unknown option beside --help is still an error.
    if (args.help) {
        output.out = CommandHelp(*command);
        return kOk;
    }
    // These are the spellings after the command word, such as \"show FILE -v\"; the parser stores
    // a letter under the option's long name, so one lookup covers both.
    const bool verbose = args.options.contains("verbose"), quiet = args.options.contains("quiet");
    if (verbose && quiet)
        return Fail(output, "-v and -q exclude each other");
    // Changed only when the option is present, so a -v or -q given before the command holds when
    // none follows it.
    if (verbose)
        output.verbosity = Verbosity::Verbose;
    if (quiet)
        output.verbosity = Verbosity::Quiet;
    // Checked once here for all commands that offer both. For a command without these options the
    // parser has already refused them, so the test does no harm there.
    if (args.options.contains("csv") && args.options.contains("json"))
        return Fail(output, "--csv and --json exclude each other");
    // The handler's number goes back unchanged as the exit status. Missing or surplus positional
    // words are not checked here, so each handler has to look at args.positional itself, as Help
    // does.
    return command->run(args, output);
}

}  // namespace zekctl
