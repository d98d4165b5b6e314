#pragma once
// zekctl's commands. Each is one row of the command table: its name (one
// word, or a group and a word: "line connect"), its usage, the options it
// takes and the function that runs it. A command writes its result into
// `out`; only a failing one writes `err`. Progress and notes of a running
// command go to `progress` at once (the program sends them to stderr).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"

namespace zekctl {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kDiffer = 1;           // diff: the two sets differ
inline constexpr int kNotGraded = 1;        // grade: a pair does not grade
inline constexpr int kBadInput = 2;         // usage, files, a set that does not fit the relay
inline constexpr int kDeviceFailed = 3;     // the relay, the line, the hub, the bus or the handheld failed
inline constexpr int kPasswordRefused = 4;  // a wrong password, or two entries that differ
inline constexpr int kSettingsFailed = 5;   // settings cannot be written: the machine's (root only) or the hub's

// How much a command tells beside its data: -q nothing, -v also each step
// (the libraries tried on the way to the relay).
enum class Verbosity { Quiet, Normal, Verbose };

struct Output {
    std::string out;
    std::string err;
    std::function<void(const std::string& text)> progress;
    Verbosity verbosity = Verbosity::Normal;
    bool terminal = false;  // stdout is a terminal: tables get a header row
};

// An option of a command as its help lists it.
struct CommandOption {
    std::string_view name;   // without the leading "--"
    std::string_view value;  // the value's name in the help ("FILE"); empty for a flag
    std::string_view help;   // one sentence
    char letter = 0;         // the one-letter spelling ("-o"), if any
};

struct Command {
    std::string_view name;
    std::string_view usage;    // arguments after the command name
    std::string_view summary;  // one line for the help
    std::vector<CommandOption> options;
    int (*run)(const Arguments& args, Output& output);
};

// The whole program: words after the program name.
int Run(const std::vector<std::string>& words, Output& output);

// The commands, by the file that holds them.
// file_commands.cpp
int Show(const Arguments& args, Output& output);
int TripFromHex(const Arguments& args, Output& output);
int New(const Arguments& args, Output& output);
int Set(const Arguments& args, Output& output);
// relay_commands.cpp
int Info(const Arguments& args, Output& output);
int Read(const Arguments& args, Output& output);
int Write(const Arguments& args, Output& output);
int Trip(const Arguments& args, Output& output);
int Diff(const Arguments& args, Output& output);
// records_commands.cpp
int RecordsList(const Arguments& args, Output& output);
int RecordsShow(const Arguments& args, Output& output);
int RecordsNote(const Arguments& args, Output& output);
int RecordsBay(const Arguments& args, Output& output);
int RecordsExport(const Arguments& args, Output& output);
// grade_command.cpp
int Grade(const Arguments& args, Output& output);
// hub_commands.cpp
int HubDefaultMapping(const Arguments& args, Output& output);
int HubClients(const Arguments& args, Output& output);
// line_commands.cpp
int LinePorts(const Arguments& args, Output& output);
int LineConnect(const Arguments& args, Output& output);
int LineDisconnect(const Arguments& args, Output& output);
int LineForget(const Arguments& args, Output& output);
// password_commands.cpp
int PasswordSetWrite(const Arguments& args, Output& output);
int PasswordDeleteWrite(const Arguments& args, Output& output);
int PasswordSetIGr(const Arguments& args, Output& output);
int PasswordSeedInitial(const Arguments& args, Output& output);
// palm_commands.cpp
int PalmFolder(const Arguments& args, Output& output);
int PalmList(const Arguments& args, Output& output);
int PalmShow(const Arguments& args, Output& output);
int PalmImport(const Arguments& args, Output& output);
int PalmExport(const Arguments& args, Output& output);

}  // namespace zekctl
