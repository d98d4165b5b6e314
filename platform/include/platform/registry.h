#pragma once
// The settings store that stands in for the Windows registry.
//
// A hive is a folder; a key is one small human-readable text file below it;
// key paths ("Software\VLK\VINTRA\Prefs") and value names are case-insensitive.
// Values are typed (DWORD or string). Every write rewrites the key file
// atomically (temp file, fsync, rename) while holding an flock on the key, so
// several processes can share a hive without losing each other's values; a
// write that changes no value leaves the file alone, and a failed one leaves
// no temporary file behind. Reads never fail on a damaged file: whatever can
// be parsed is read, in time proportional to the key's size; only
// ReadWholeString, for values that guard something (passwords), refuses a
// key whose file does not parse whole. A key's file is read only when it is
// a regular file of at most kMaxKeyFileBytes: a FIFO or a device in its
// place is refused at once, never waited on or read without end.
//
// Modes: the user hive's folders and files are 0700 and 0600, the machine
// hive's 0755 and 0644 (readable by every user), whatever the umask.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vlk {

enum class RegHive {
    CurrentUser,   // $VLK_USER_REGISTRY, else $XDG_CONFIG_HOME/VLK/registry, else ~/.config/VLK/registry
    LocalMachine,  // $VLK_MACHINE_REGISTRY, else /etc/xdg/VLK/registry (writable by root only)
};

enum class RegStatus {
    Ok,
    NotFound,      // no such key or value
    WrongType,     // the value exists with another type
    AccessDenied,  // the hive or key cannot be created or written by this user
    NoSpace,       // the file system is full (or the user's quota is)
    IoError,       // any other failure of the file system
    NotAFile,      // the key's file is no regular file, or larger than kMaxKeyFileBytes
    Damaged,       // the key's file does not parse whole (ReadWholeString only)
};

// The largest key file that is read (a frame hub's client mapping of tens
// of thousands of names stays far below it).
inline constexpr std::size_t kMaxKeyFileBytes = 16u << 20;

// Text for a status, for messages ("access denied", ...).
const char* RegStatusText(RegStatus status);

// A DWORD value in the batch operations: a number, or none (when read: a
// value of another type; when written: the value is deleted).
struct RegDwordValue {
    std::string name;
    std::optional<std::uint32_t> value;
};

// The folder of a hive, from the environment at the moment of the call.
std::filesystem::path HiveRoot(RegHive hive);
// The file that holds the values of a key, for messages that name it.
std::filesystem::path KeyFilePath(RegHive hive, std::string_view path);

// A handle to one key. It holds only the hive and the path: every read sees
// the file as it is now, so values written by other processes are seen.
class RegistryKey {
public:
    // Opens the key. With create, creates it and its parents when missing;
    // fails with AccessDenied when that is not allowed (a normal user under
    // the machine hive), IoError when the file system is in the way (a path
    // element that is a file). An existing key opens even when this user may
    // not write it, so that it can be read; its writes fail with
    // AccessDenied. Without create, a missing key is NotFound.
    static RegStatus Open(RegHive hive, std::string_view path, bool create, RegistryKey& out);

    // Names and string values end at their first NUL byte, as through a C
    // interface. A key deleted after opening reads and writes as NotFound.
    RegStatus ReadDword(std::string_view name, std::uint32_t& out) const;
    RegStatus ReadString(std::string_view name, std::string& out) const;
    // As ReadString, but Damaged when the key's file does not parse whole,
    // whatever its line of this name holds: a value cut off or lost with a
    // damaged file must not read as an absent one.
    RegStatus ReadWholeString(std::string_view name, std::string& out) const;
    RegStatus WriteDword(std::string_view name, std::uint32_t value) const;
    RegStatus WriteString(std::string_view name, std::string_view value) const;
    RegStatus DeleteValue(std::string_view name) const;
    bool HasValue(std::string_view name) const;
    // Value names in the order they are stored (spelling as first written).
    RegStatus EnumValueNames(std::vector<std::string>& out) const;
    // Every value in the order stored, in one read of the key.
    RegStatus ReadDwords(std::vector<RegDwordValue>& out) const;
    // Sets and deletes the values in one write of the key, in the order given.
    RegStatus WriteDwords(std::span<const RegDwordValue> changes) const;

    RegHive hive() const { return hive_; }
    const std::string& path() const { return path_; }

private:
    RegHive hive_ = RegHive::CurrentUser;
    std::string path_;
};

// Deletes a key with all its subkeys. NotFound when it did not exist.
RegStatus DeleteKeyTree(RegHive hive, std::string_view path);

}  // namespace vlk
