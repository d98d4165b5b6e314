#pragma once
// D-Bus activation files, standing in for COM class registration:
// "/REGSERVER" writes <bus name>.service into $XDG_DATA_HOME/dbus-1/services
// (default ~/.local/share/dbus-1/services) with "Exec=<program> -Embedding",
// "/UNREGSERVER" removes it. Both then ask the session bus to reload its
// configuration (org.freedesktop.DBus.ReloadConfig) so that it sees the change
// at once; without a session bus the file is still written or removed.

#include <filesystem>
#include <string>
#include <string_view>

namespace vlk {

// The folder that holds the activation files of this user.
std::filesystem::path ActivationDirectory();

// Writes the file atomically (temp name, then rename). False with a reason on failure.
bool WriteActivationFile(std::string_view bus_name, const std::filesystem::path& program,
                         std::string* error = nullptr);

// Removes the file; true when it is gone afterwards (also when it never existed).
bool RemoveActivationFile(std::string_view bus_name, std::string* error = nullptr);

// The absolute path of the running program (/proc/self/exe).
std::filesystem::path CurrentProgramPath();

// True when argv holds "-Embedding" (started by D-Bus activation).
bool StartedByActivation(int argc, char** argv);

// The registration switch of a server's command line, found anywhere in it
// (case-sensitive), "/REGSERVER" before "/UNREGSERVER".
enum class RegistrationSwitch { None, Register, Unregister };
RegistrationSwitch FindRegistrationSwitch(int argc, char** argv);

}  // namespace vlk
