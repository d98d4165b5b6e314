#pragma once
// Passwords for zekctl: from a file that an option names, or asked on the
// terminal without echo. They are kept in memory only as long as the
// command runs and never printed.

#include <string>
#include <string_view>

#include "commands.h"

namespace zekctl {

struct PasswordPrompt {
    std::string_view file_option;  // "password-file": its first line is the password ("-": stdin)
    std::string prompt;            // asked on /dev/tty when the option is not given
    bool twice = false;            // a new password: asked a second time, both must match
};

// kOk, or the status of the Fail: no terminal or an unreadable file
// (kBadInput), two entries that differ (kPasswordRefused).
int GetPassword(const Arguments& args, const PasswordPrompt& how, std::string& password, Output& output);

// A change of a password: the current one (when needed) and the new one.
// With --password-file F the new one is F's first line and the current one
// comes from --old-password-file, else from F's second line; without it
// both are asked on the terminal (the current one first, the new twice).
struct PasswordChange {
    std::string what;     // "write password"
    bool needs_current;   // a password is set: the current one is needed
};
int GetPasswordChange(const Arguments& args, const PasswordChange& change, std::string& current,
                      std::string& password, Output& output);

// Asks for the write password when one is set and checks it with the
// password store; kOk when the write may go on, else the failure's status.
// Settings that cannot be read refuse the write (kPasswordRefused).
int AcceptWritePassword(const Arguments& args, Output& output);

// kOk when the I>> password can be checked (it is there, or its first use
// stores the initial one); an I>> password that cannot be read refuses the
// change (kPasswordRefused) with what could not be read.
int IGrPasswordReadable(Output& output);

}  // namespace zekctl
