// The two passwords of this PC, kept by the same password store as the main
// program uses, in the machine settings (writable by root only). Changing or
// deleting a password needs the current one, as the program's dialogs do.

#include <unistd.h>

#include <filesystem>

#include "passwords/password_store.h"
#include "password_input.h"
#include "platform/registry.h"
#include "support.h"

namespace zekctl {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFailedToSetPassword = "Failed to set Password!";

// Pairs the password store with the messages it reports, so that a command can tell a store that
// complained from a password that was simply wrong. The callback keeps this object's address, so a
// Store has to stay where it was built; each command makes its own as a local and drops it at the
// end.
class Store {
public:
    Store() : store_([this](const std::string& text) { messages_.push_back(text); }) {}
    zek::CPasswordStore* operator->() { return &store_; }
    // True from the first message on: the text is not looked at and nothing clears the list, so
    // the answer covers all calls made on this Store so far.
    bool failed_to_write() const { return !messages_.empty(); }

private:
    // Declared before store_, so it is built first and destroyed last; the callback given to
    // store_ then has a list to write to for as long as store_ lives.
    std::vector<std::string> messages_;
    zek::CPasswordStore store_;
};

// The common ending when the store returns false for a change, or complains during a check. The
// effective user picks the explanation: anyone but root is told to run as root, while root gets
// the plain write failure with the folder.
int SettingsFailure(Output& output)
{
    const std::string where = vlk::HiveRoot(vlk::RegHive::LocalMachine).string();
    const std::string why = geteuid() != 0
                                ? "the machine settings in " + where + " can be written by root only: run this as root"
                                : "cannot write the machine settings in " + where;
    return Fail(output, std::string(kFailedToSetPassword) + " (" + why + ")", kSettingsFailed);
}

// A new password is never empty.
int CheckNew(const std::string& password, Output& output)
{
    // The commands that replace a password call this after the current one has been accepted, so a
    // wrong current password is reported ahead of an empty new one.
    return password.empty() ? Fail(output, "an empty password is not accepted", kPasswordRefused) : kOk;
}

// The machine settings: only root may change them. For another user the
// change is refused before anything is asked or checked, unless the folders
// of the passwords are this user's to write or to make (as in a test, a demo
// run or a private install): the nearest of them, or of their parents, that
// exists decides.
int NeedsMachineSettings(Output& output)
{
    if (geteuid() == 0)
        return kOk;
    fs::path path = vlk::HiveRoot(vlk::RegHive::LocalMachine) / "software" / "vlk" / "vintra" / "prefs";
    std::error_code error;
    // Climbs to the nearest folder that exists: with only "software" present, the path goes from
    // prefs over vintra and vlk to software, and write access there decides. A path that cannot be
    // looked at counts as absent, without an exception. The root directory is its own parent, so
    // has_relative_path() is what ends the loop there.
    while (!fs::exists(path, error) && path.has_relative_path())
        path = path.parent_path();
    if (access(path.c_str(), W_OK) == 0)
        return kOk;
    return Fail(output, "the passwords live in the machine settings (" +
                            vlk::HiveRoot(vlk::RegHive::LocalMachine).string() +
                            "), which only root may change: run this as root (with sudo, or in a shell of "
                            "su -) from an installation that root owns; nothing was changed",
                kSettingsFailed);
}

// Runs first in each command, so a stray word ends it before any access check or prompt.
int NoArguments(const Arguments& args, Output& output)
{
    return args.positional.empty() ? kOk : Fail(output, "password commands take no arguments, only options");
}

}  // namespace

int PasswordSetWrite(const Arguments& args, Output& output)
{
    if (const int status = NoArguments(args, output); status != kOk)
        return status;
    if (const int status = NeedsMachineSettings(output); status != kOk)
        return status;
    Store store;
    std::string why;
    const zek::WritePasswordState state = store->WritePassword(&why);
    // Has to come before has_password is worked out: an unreadable password would otherwise count
    // as none, and the new one would be stored without the current one being checked.
    if (state == zek::WritePasswordState::Unreadable)
        return Fail(output, "the write password cannot be read (" + why + "); nothing was changed", kSettingsFailed);
    const bool has_password = state == zek::WritePasswordState::Set;
    std::string current, password;
    if (const int status = GetPasswordChange(args, {"write password", has_password}, current, password, output);
        status != kOk)
        return status;
    // With no write password set there is nothing to compare, so the first one is accepted without
    // a current one.
    if (has_password && !store->CheckWritePassword(current))
        return Fail(output, "the current write password is wrong; nothing was changed", kPasswordRefused);
    if (const int status = CheckNew(password, output); status != kOk)
        return status;
    if (!store->SetWritePassword(password))
        return SettingsFailure(output);
    output.out = "write password set\n";
    return kOk;
}

int PasswordDeleteWrite(const Arguments& args, Output& output)
{
    if (const int status = NoArguments(args, output); status != kOk)
        return status;
    if (const int status = NeedsMachineSettings(output); status != kOk)
        return status;
    Store store;
    std::string why;
    // Only Set leaves the switch and goes on to the prompt. None ends with kOk, so deleting twice
    // is no error.
    switch (store->WritePassword(&why)) {
    case zek::WritePasswordState::None:
        output.out = "no write password is set\n";
        return kOk;
    case zek::WritePasswordState::Unreadable:
        return Fail(output, "the write password cannot be read (" + why + "); nothing was changed", kSettingsFailed);
    case zek::WritePasswordState::Set:
        break;
    }
    std::string password;
    if (const int status = GetPassword(args, {"password-file", "current write password: ", false}, password, output);
        status != kOk)
        return status;
    if (!store->CheckWritePassword(password))
        return Fail(output, "the write password is wrong; nothing was changed", kPasswordRefused);
    if (!store->DeleteWritePassword())
        return SettingsFailure(output);
    output.out = "write password deleted\n";
    return kOk;
}

// Unlike the write password, this one has no "none set" case here: the current password is always
// asked for and checked.
int PasswordSetIGr(const Arguments& args, Output& output)
{
    if (const int status = NoArguments(args, output); status != kOk)
        return status;
    if (const int status = NeedsMachineSettings(output); status != kOk)
        return status;
    if (const int status = IGrPasswordReadable(output); status != kOk)
        return status;
    Store store;
    std::string current, password;
    if (const int status = GetPasswordChange(args, {"I>> password", true}, current, password, output); status != kOk)
        return status;
    if (!store->CheckIGrPassword(current)) {
        // A failed check has two meanings: if the store has reported a message by now, the
        // settings are at fault and not the password typed, so this test must come before the
        // "wrong password" answer.
        if (store.failed_to_write())
            return SettingsFailure(output);
        return Fail(output, "the current I>> password is wrong; nothing was changed", kPasswordRefused);
    }
    if (const int status = CheckNew(password, output); status != kOk)
        return status;
    if (!store->SetIGrPassword(password))
        return SettingsFailure(output);
    output.out = "I>> password set\n";
    return kOk;
}

// Takes a single password and checks no current one; what happens to a password already stored is
// up to SeedInitialIGrPassword.
int PasswordSeedInitial(const Arguments& args, Output& output)
{
    if (const int status = NoArguments(args, output); status != kOk)
        return status;
    if (const int status = NeedsMachineSettings(output); status != kOk)
        return status;
    std::string password;
    if (const int status =
            GetPassword(args, {"password-file", "initial I>> password of this installation: ", true}, password, output);
        status != kOk)
        return status;
    if (const int status = CheckNew(password, output); status != kOk)
        return status;
    Store store;
    if (!store->SeedInitialIGrPassword(password))
        return SettingsFailure(output);
    output.out = "initial I>> password stored\n";
    return kOk;
}

}  // namespace zekctl
