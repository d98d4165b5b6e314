#pragma once
// "--help" and "--version" of a program: found before anything else on its
// command line, answered with a text on stdout, and the program ends with
// status 0 having started and written nothing.

#include <string>

#include "platform/module_version.h"

namespace vlk {

enum class InfoSwitch { None, Help, Version };

// "--help" or "-h", or "--version", anywhere on the command line; help wins.
InfoSwitch FindInfoSwitch(int argc, char** argv);

// "NAME VERSION" and the copyright line of a version record.
std::string VersionText(const VlkModuleVersion& record);

// Prints the help (usage) or the version of the program's own record on
// stdout; the exit status (0, or 1 when stdout cannot be written).
int AnswerInfoSwitch(InfoSwitch which, const std::string& usage);

}  // namespace vlk
