// D-Bus activation files: the session bus starts "<bus name>.service"'s
// program when a client asks for that name.
#include "platform/dbus_activation.h"

#include "common/error_text.h"
#include "common/program_path.h"
#include "platform/atomic_file.h"
#include "platform/bus_daemon.h"

#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vlk {
namespace {

using detail::ErrnoText;
using detail::SetError;

bool NameByte(char c, bool first)
{
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
    return letter || (!first && c >= '0' && c <= '9');
}

// A well-known bus name: two or more dot-separated elements of
// [A-Za-z0-9_-], none empty or starting with a digit, at most 255 bytes.
// It becomes a file name, so nothing else may pass.
bool ValidBusName(std::string_view name)
{
    if (name.empty() || name.size() > 255)
        return false;
    size_t elements = 0;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('.', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (end == start)
            return false;
        for (size_t i = start; i < end; ++i) {
            if (!NameByte(name[i], i == start))
                return false;
        }
        ++elements;
        start = end + 1;
    }
    return elements >= 2;
}

// The program as one word of the Exec line. The bus reads the line in two
// layers: first the service file's escapes (a backslash stands doubled),
// then a shell-like split into words. Plain paths stay as they are; others
// go in single quotes, with a quote inside closed, escaped and reopened.
std::string ExecWord(const std::string& path)
{
    const bool plain = path.find_first_not_of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-,") == std::string::npos;
    if (plain)
        return path;
    std::string word = "'";
    for (char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    word += "'";
    std::string line;
    for (char c : word)
        line += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return line;
}

// The service file must be UTF-8 text on one line; anything else makes the
// bus ignore the file without a word.
bool FitsOnServiceLine(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// Asks the session bus, when there is one, to read its service folders again.
void ReloadBusConfig()
{
    try {
        auto connection = sdbus::createSessionBusConnection();
        // Ignored when refused: asked for a name it does not know, the
        // daemon looks into its service folders again itself.
        (void)BusDaemon(*connection).ReloadConfig();
    } catch (const sdbus::Error&) {
        // No session bus: it reads the folder when it starts.
    }
}

}  // namespace

std::filesystem::path ActivationDirectory()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && std::filesystem::path(data).is_absolute())
        return std::filesystem::path(data) / "dbus-1" / "services";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/") / ".local" / "share" / "dbus-1" / "services";
}

bool WriteActivationFile(std::string_view bus_name, const std::filesystem::path& program, std::string* error)
{
    if (!ValidBusName(bus_name)) {
        SetError(error, "not a valid bus name: " + std::string(bus_name));
        return false;
    }
    if (!program.is_absolute() || !FitsOnServiceLine(program.string())) {
        SetError(error, "the program must be an absolute UTF-8 path without control characters: " + program.string());
        return false;
    }
    const auto folder = ActivationDirectory();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        SetError(error, "cannot create " + folder.string() + ": " + ec.message());
        return false;
    }
    const std::string name(bus_name);
    const std::string text =
        "[D-BUS Service]\nName=" + name + "\nExec=" + ExecWord(program.string()) + " -Embedding\n";
    const auto file = folder / (name + ".service");
    if (const auto failure = ReplaceFileAtomically(
            file, {reinterpret_cast<const unsigned char*>(text.data()), text.size()})) {
        SetError(error, "cannot write " + file.string() + ": " + failure->error.message());
        return false;
    }
    ReloadBusConfig();
    return true;
}

bool RemoveActivationFile(std::string_view bus_name, std::string* error)
{
    if (!ValidBusName(bus_name)) {
        SetError(error, "not a valid bus name: " + std::string(bus_name));
        return false;
    }
    const auto file = ActivationDirectory() / (std::string(bus_name) + ".service");
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        SetError(error, ErrnoText("cannot remove " + file.string(), errno));
        return false;
    }
    ReloadBusConfig();
    return true;
}

std::filesystem::path CurrentProgramPath()
{
    return detail::ProgramPath();
}

RegistrationSwitch FindRegistrationSwitch(int argc, char** argv)
{
    std::string line;  // searched like the raw command line
    for (int i = 1; i < argc; ++i)
        line.append(argv[i] ? argv[i] : "").push_back(' ');
    if (line.find("/REGSERVER") != std::string::npos)
        return RegistrationSwitch::Register;
    if (line.find("/UNREGSERVER") != std::string::npos)
        return RegistrationSwitch::Unregister;
    return RegistrationSwitch::None;
}

bool StartedByActivation(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "-Embedding") == 0)
            return true;
    }
    return false;
}

}  // namespace vlk
