/*
 * Gets the passwords that commands need, from a file, standard input or the terminal with echo
 * off, and checks the write password against the password store. GetPassword picks the source, and
 * GetPasswordChange builds on it and on the file reader to get a current and a new password.
 * Failures are reported through Fail where they are found, so a caller only passes the status on.
 * EchoOff and the signal handler share g_tty and g_saved_tty, so only one EchoOff may live at a
 * time.
 */
#include "password_input.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "passwords/password_store.h"
#include "platform/fd_io.h"
#include "password_file.h"
#include "support.h"

namespace zekctl {

namespace {

// The terminal's settings while echo is off, for the signal handler that
// puts them back when the user interrupts the prompt.
int g_tty = -1;
termios g_saved_tty{};
constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Default action and raise make the signal take its usual effect after the terminal is restored:
// the process ends, or stops for SIGTSTP, and its parent sees the real signal. The raised signal
// is blocked while the handler runs and arrives when it returns.
extern "C" void RestoreTtyAndDie(int signal_number)
{
    tcsetattr(g_tty, TCSANOW, &g_saved_tty);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// Echo off on the terminal for the life of the object; the old settings and
// signal actions come back at its end.
class EchoOff {
public:
    // The order matters: the globals are filled before the handlers that read them are installed,
    // and the handlers are in place before echo goes off. An interrupt at any step then finds
    // settings it can restore.
    explicit EchoOff(int tty) : tty_(tty)
    {
        // On this return g_tty stays -1 and active_ false, so the destructor has nothing to undo.
        if (tcgetattr(tty, &saved_) != 0)
            return;
        g_tty = tty;
        g_saved_tty = saved_;
        struct sigaction action {};
        action.sa_handler = RestoreTtyAndDie;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &action, &old_actions_[i]);
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still echoes the Enter key, so later output starts on a new line although the
        // password stays hidden.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH drops input typed before this point, so keys pressed ahead of the prompt do
        // not become part of the password.
        active_ = tcsetattr(tty, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        // g_tty equals tty_ only when the constructor got past tcgetattr. This holds even if
        // switching echo off failed, because the handlers must be taken back then too.
        if (g_tty != tty_)
            return;
        // The settings come back before the old signal actions, so a signal in between still meets
        // a handler that restores the terminal.
        tcsetattr(tty_, TCSAFLUSH, &saved_);
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &old_actions_[i], nullptr);
        g_tty = -1;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool active() const { return active_; }

private:
    int tty_;
    termios saved_{};
    struct sigaction old_actions_[std::size(kRestoringSignals)] {};
    bool active_ = false;
};

// Owns a descriptor and closes it at the end of its scope. A negative one, from a failed open, is
// held but not closed.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// One line from the terminal without its end; false at the end of input.
bool ReadTtyLine(int tty, std::string& line)
{
    line.clear();
    for (;;) {
        char c = 0;
        // Reads byte by byte so that nothing after the line end is taken from the terminal.
        const ssize_t n = read(tty, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of input or a read error fails even when some characters came before it: a line
        // counts only once its line end is read.
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

// Asks on the controlling terminal and not on standard input, so the prompt works while standard
// input or output is redirected.
bool AskOnTty(const std::string& prompt, std::string& password, Output& output)
{
    const Fd tty(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0) {
        Fail(output, "no terminal to ask for the password on (" + std::string(std::strerror(errno)) +
                         "): give it with --password-file");
        return false;
    }
    // Declared after tty, so it is destroyed first and restores the settings while the descriptor
    // is still open. It also comes before the prompt is written, as its flush would otherwise
    // discard a quick answer.
    const EchoOff quiet(tty.get());
    if (!quiet.active()) {
        Fail(output, "cannot switch off the echo of the terminal: give the password with --password-file");
        return false;
    }
    if (const std::error_code error = vlk::WriteAll(tty.get(), prompt)) {
        Fail(output, "cannot ask on the terminal (" + error.message() + "): give the password with --password-file");
        return false;
    }
    if (!ReadTtyLine(tty.get(), password)) {
        Fail(output, "no password given");
        return false;
    }
    return true;
}

// A password file holds a line or two: more than this is no password file.
constexpr std::size_t kLongestPasswordFile = 4096;

// Reads fd until it has given `lines` line ends or its end, at most
// kLongestPasswordFile bytes; false with why when it cannot.
bool ReadPasswordBytes(int fd, std::size_t lines, std::string& text, std::string& why)
{
    char buf[512];
    // Stops as soon as enough line ends are in, so a pipe is not waited on for more. With lines =
    // 1, a 10000-byte file whose first line end lies in the first 512 bytes is accepted after one
    // read.
    while (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < lines) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            why = std::strerror(errno);
            return false;
        }
        text.append(buf, static_cast<std::size_t>(n));
        // Checked after the append, so text can briefly hold up to 4096 + 512 = 4608 bytes before
        // it is refused.
        if (text.size() > kLongestPasswordFile) {
            why = "longer than " + std::to_string(kLongestPasswordFile) + " bytes";
            return false;
        }
    }
    return true;
}

// The text of a password file: standard input ("-"), or a regular file,
// opened without waiting so that a FIFO is refused and not waited on.
bool PasswordFileText(const std::string& file, std::size_t lines, std::string& text, std::string& why)
{
    if (file == "-")
        return ReadPasswordBytes(STDIN_FILENO, lines, text, why);
    const Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    // fstat looks at the open descriptor, not at the path, so the file whose type is checked is
    // the one that is read.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    return ReadPasswordBytes(fd.get(), lines, text, why);
}

// The first line (the password) and, when asked for, the second one.
bool ReadPasswordFile(const std::string& file, std::string& password, Output& output,
                      std::optional<std::string>* second = nullptr)
{
    std::string text, why;
    // Two lines are waited for only when the caller wants the second, so one line on standard
    // input is enough otherwise.
    if (!PasswordFileText(file, second ? 2 : 1, text, why)) {
        Fail(output, "cannot read a password from '" + file + "' (" + why + ")");
        return false;
    }
    std::istringstream in(text);
    std::optional<std::string> line = PasswordLine(in);
    if (!line) {
        Fail(output, file == "-" ? "no password on standard input" : "cannot read a password from '" + file + "'");
        return false;
    }
    password = std::move(*line);
    // Stays nullopt when the file ends after its first line; the caller decides whether that is an
    // error.
    if (second)
        *second = PasswordLine(in);
    return true;
}

}  // namespace

// When the file option is given, neither the prompt nor twice is used: a password from a file is
// not confirmed. On failure password may already hold the first entry, so the status must be
// looked at before it is used.
int GetPassword(const Arguments& args, const PasswordPrompt& how, std::string& password, Output& output)
{
    if (args.options.contains(how.file_option))
        return ReadPasswordFile(OptionText(args, how.file_option), password, output) ? kOk : kBadInput;
    if (!AskOnTty(how.prompt, password, output))
        return kBadInput;
    if (!how.twice)
        return kOk;
    std::string again;
    if (!AskOnTty("again: ", again, output))
        return kBadInput;
    if (again != password)
        return Fail(output, "the two entries differ; nothing was changed", kPasswordRefused);
    return kOk;
}

// A file with the lines "new" and "old" gives password "new" and, when the current one is needed
// and --old-password-file is absent, current "old".
int GetPasswordChange(const Arguments& args, const PasswordChange& change, std::string& current,
                      std::string& password, Output& output)
{
    // The two options are independent here: the current password can come from --old-password-file
    // while the new one is asked on the terminal.
    if (!args.options.contains("password-file")) {
        if (change.needs_current) {
            if (const int status =
                    GetPassword(args, {"old-password-file", "current " + change.what + ": ", false}, current, output);
                status != kOk)
                return status;
        }
        return GetPassword(args, {"password-file", "new " + change.what + ": ", true}, password, output);
    }
    std::optional<std::string> second;
    if (!ReadPasswordFile(OptionText(args, "password-file"), password, output, &second))
        return kBadInput;
    if (!change.needs_current)
        return kOk;
    // The option wins over a second line in the password file, which is then ignored.
    if (args.options.contains("old-password-file"))
        return ReadPasswordFile(OptionText(args, "old-password-file"), current, output) ? kOk : kBadInput;
    if (!second)
        return Fail(output, "a " + change.what + " is set: give the current one with --old-password-file F, or as "
                                "the second line of the password file; nothing was changed");
    current = std::move(*second);
    return kOk;
}

// With no write password set, nothing is asked. An unreadable one is kept apart from none, since
// taking it for none would let the write go on unchecked.
int AcceptWritePassword(const Arguments& args, Output& output)
{
    zek::CPasswordStore store;
    std::string why;
    switch (store.WritePassword(&why)) {
    case zek::WritePasswordState::None:
        return kOk;
    case zek::WritePasswordState::Unreadable:
        return Fail(output, "the write password cannot be read (" + why + "); nothing was written", kPasswordRefused);
    case zek::WritePasswordState::Set:
        break;
    }
    std::string password;
    if (const int status = GetPassword(args, {"password-file", "write password: ", false}, password, output);
        status != kOk)
        return status;
    if (!store.CheckWritePassword(password))
        return Fail(output, "the write password is wrong; nothing was written", kPasswordRefused);
    return kOk;
}

int IGrPasswordReadable(Output& output)
{
    std::string why;
    if (zek::CPasswordStore().IGrPasswordReadable(&why))
        return kOk;
    return Fail(output, "the I>> password cannot be read (" + why + "); nothing was changed", kPasswordRefused);
}

}  // namespace zekctl
