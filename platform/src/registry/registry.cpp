// The settings store: one folder per key below the hive root, the key's
// values in the file "@values.ini" inside it. Writers hold an flock on the
// key's folder for the whole read-modify-write and replace the file
// atomically; readers need no lock because a rename is atomic.
#include "platform/registry.h"

#include "platform/fd_io.h"
#include "platform/unique_fd.h"

#include "key_file.h"
#include "key_path.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace vlk {
namespace {

using registry::KeyFile;
using registry::RegValue;

constexpr const char* kValuesFile = "@values.ini";
constexpr const char* kTempFile = "@values.ini.new";

bool OneOf(int err, std::initializer_list<int> list)
{
    for (int e : list) {
        if (e == err)
            return true;
    }
    return false;
}

// Failures to find or read a key.
RegStatus LookupFailure(int err)
{
    if (OneOf(err, {EACCES, EPERM}))
        return RegStatus::AccessDenied;
    if (OneOf(err, {ENOENT, ENOTDIR}))
        return RegStatus::NotFound;
    return RegStatus::IoError;
}

// Failures to create or change a key. ENOENT: the key went away meanwhile.
RegStatus ChangeFailure(int err)
{
    if (OneOf(err, {EACCES, EPERM, EROFS}))
        return RegStatus::AccessDenied;
    if (err == ENOENT)
        return RegStatus::NotFound;
    if (OneOf(err, {ENOSPC, EDQUOT}))
        return RegStatus::NoSpace;
    return RegStatus::IoError;
}

// Settings of a user are private to that user; the machine hive is readable by all.
mode_t FolderMode(RegHive hive) { return hive == RegHive::CurrentUser ? 0700 : 0755; }
mode_t FileMode(RegHive hive) { return hive == RegHive::CurrentUser ? 0600 : 0644; }

std::string EnvPath(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::filesystem::path HomeFolder()
{
    std::string home = EnvPath("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

// Strings and names end at a NUL byte, as they would through a C interface.
std::string_view UpToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

struct KeyLocation {
    std::vector<std::string> elements;
    std::filesystem::path folder;
};

KeyLocation Locate(RegHive hive, std::string_view path)
{
    KeyLocation where;
    where.elements = registry::SplitKeyPath(path);
    where.folder = HiveRoot(hive) / registry::KeyFolder(where.elements);
    return where;
}

RegStatus OpenFolder(const std::filesystem::path& folder, UniqueFd& out)
{
    out.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return out.get() < 0 ? LookupFailure(errno) : RegStatus::Ok;
}

// Reads to the end, refusing more than kMaxKeyFileBytes.
RegStatus ReadKeyText(int fd, std::string& out)
{
    const std::error_code error = ReadAll(fd, out, kMaxKeyFileBytes);
    if (!error)
        return RegStatus::Ok;
    return error == std::errc::file_too_large ? RegStatus::NotAFile : RegStatus::IoError;
}

// The text of the key whose folder is open; no file yet is an empty key,
// and *exists says whether there was one. Opened without waiting, so that a
// FIFO in its place is refused and not waited on.
RegStatus LoadText(int folder_fd, std::string& text, bool* exists = nullptr)
{
    UniqueFd file(::openat(folder_fd, kValuesFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (exists)
        *exists = file.get() >= 0;
    if (file.get() < 0)
        return errno == ENOENT ? RegStatus::Ok : LookupFailure(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return RegStatus::IoError;
    if (S_ISDIR(st.st_mode))
        return RegStatus::IoError;
    if (!S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > kMaxKeyFileBytes)
        return RegStatus::NotAFile;
    return ReadKeyText(file.get(), text);
}

// Loads the values of the key whose folder is open, as far as they were read.
RegStatus LoadKey(int folder_fd, KeyFile& out, bool* exists = nullptr)
{
    std::string text;
    const RegStatus status = LoadText(folder_fd, text, exists);
    out = registry::ParseKeyFile(text);
    return status;
}

// Writes the temporary file in full, with exactly the hive's mode whatever
// the umask. A temporary file left by a writer that died is replaced.
RegStatus WriteTemporary(int folder_fd, RegHive hive, const KeyFile& key)
{
    if (::unlinkat(folder_fd, kTempFile, 0) != 0 && errno != ENOENT)
        return ChangeFailure(errno);
    UniqueFd temp(
        ::openat(folder_fd, kTempFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode(hive)));
    if (temp.get() < 0)
        return ChangeFailure(errno);
    if (::fchmod(temp.get(), FileMode(hive)) != 0)
        return ChangeFailure(errno);
    if (const std::error_code error = WriteAll(temp.get(), registry::FormatKeyFile(key)))
        return ChangeFailure(error.value());
    if (::fsync(temp.get()) != 0)
        return ChangeFailure(errno);
    return RegStatus::Ok;
}

RegStatus StoreKey(int folder_fd, RegHive hive, const KeyFile& key)
{
    RegStatus status = WriteTemporary(folder_fd, hive, key);
    if (status == RegStatus::Ok && ::renameat(folder_fd, kTempFile, folder_fd, kValuesFile) != 0)
        status = ChangeFailure(errno);
    if (status != RegStatus::Ok) {
        ::unlinkat(folder_fd, kTempFile, 0);  // nothing half-written stays beside the key
        return status;
    }
    ::fsync(folder_fd);  // makes the rename durable; the value is in place either way
    return RegStatus::Ok;
}

RegStatus ReadKey(RegHive hive, std::string_view path, KeyFile& out)
{
    UniqueFd folder;
    if (const RegStatus s = OpenFolder(Locate(hive, path).folder, folder); s != RegStatus::Ok)
        return s;
    return LoadKey(folder.get(), out);
}

// One value of the key as it is now, without building the whole key.
RegStatus ReadOne(RegHive hive, std::string_view path, std::string_view name, std::optional<RegValue>& out)
{
    UniqueFd folder;
    if (const RegStatus s = OpenFolder(Locate(hive, path).folder, folder); s != RegStatus::Ok)
        return s;
    std::string text;
    const RegStatus status = LoadText(folder.get(), text);
    out = registry::FindInKeyFile(text, UpToNul(name));
    return status;
}

// One value of a key whose file must parse whole.
RegStatus ReadOneWhole(RegHive hive, std::string_view path, std::string_view name, std::optional<RegValue>& out)
{
    UniqueFd folder;
    if (const RegStatus s = OpenFolder(Locate(hive, path).folder, folder); s != RegStatus::Ok)
        return s;
    std::string text;
    bool exists = false;
    if (const RegStatus s = LoadText(folder.get(), text, &exists); s != RegStatus::Ok)
        return s;
    const KeyFile key = registry::ParseKeyFile(text);
    if (exists && key.damaged)
        return RegStatus::Damaged;
    if (const RegValue* value = key.Find(UpToNul(name)))
        out = *value;
    return RegStatus::Ok;
}

// What a change made of a key: Ok and whether anything differs now, or the
// status that leaves the key as it was.
struct Edit {
    RegStatus status = RegStatus::Ok;
    bool changed = false;
};

// Read-modify-write of one key under its lock. change(KeyFile&) returns an
// Edit; the file is written only when the change altered a value, or when
// the key has no file with its header yet.
template <typename Change>
RegStatus ModifyKey(RegHive hive, const KeyLocation& where, Change change)
{
    UniqueFd folder;
    if (const RegStatus s = OpenFolder(where.folder, folder); s != RegStatus::Ok)
        return s;
    // The lock on the key's folder serialises writers of this key in every
    // process and thread (each call opens its own descriptor).
    while (::flock(folder.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return RegStatus::IoError;
    }
    KeyFile key;
    bool exists = false;
    if (const RegStatus s = LoadKey(folder.get(), key, &exists); s != RegStatus::Ok)
        return s;
    const bool named = exists && !key.header.empty();
    if (!named)
        key.header = registry::DisplayPath(where.elements);
    const Edit edit = change(key);
    if (edit.status != RegStatus::Ok)
        return edit.status;
    if (named && !edit.changed)
        return RegStatus::Ok;
    return StoreKey(folder.get(), hive, key);
}

RegStatus Modify(RegHive hive, std::string_view path, const auto& change)
{
    return ModifyKey(hive, Locate(hive, path), change);
}

// The value of that name, which must have the given type, as the key holds
// it now; read strictly (whole) or as far as the key parses.
RegStatus FindValue(RegHive hive, std::string_view path, std::string_view name, RegValue::Type type,
                    RegValue& out, bool whole = false)
{
    std::optional<RegValue> v;
    if (const RegStatus s = whole ? ReadOneWhole(hive, path, name, v) : ReadOne(hive, path, name, v);
        s != RegStatus::Ok)
        return s;
    if (!v)
        return RegStatus::NotFound;
    if (v->type != type)
        return RegStatus::WrongType;
    out = std::move(*v);
    return RegStatus::Ok;
}

// Sets the value (its name cut at a NUL), keeping the spelling already stored.
RegStatus StoreValue(RegHive hive, std::string_view path, std::string_view name, RegValue value)
{
    value.name = UpToNul(name);
    return Modify(hive, path, [&](KeyFile& key) { return Edit{RegStatus::Ok, key.Set(value)}; });
}

// Creates one folder, with exactly that mode whatever the umask; created is
// true when it did not exist before.
RegStatus MakeFolder(const std::filesystem::path& folder, mode_t mode, bool& created)
{
    created = ::mkdir(folder.c_str(), mode) == 0;
    if (created)
        return ::chmod(folder.c_str(), mode) == 0 ? RegStatus::Ok : ChangeFailure(errno);
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? RegStatus::Ok : RegStatus::IoError;
    return err == ENOENT || err == ENOTDIR ? RegStatus::IoError : ChangeFailure(err);
}

RegStatus MakeHiveRoot(RegHive hive)
{
    const std::filesystem::path root = std::filesystem::absolute(HiveRoot(hive));
    std::filesystem::path folder;
    for (const auto& part : root) {
        folder /= part;
        bool created = false;
        if (const RegStatus s = MakeFolder(folder, FolderMode(hive), created); s != RegStatus::Ok)
            return s;
    }
    return RegStatus::Ok;
}

// Creates the missing folders of a key, each with a file holding its spelling.
RegStatus CreateKey(RegHive hive, const std::vector<std::string>& elements)
{
    if (const RegStatus s = MakeHiveRoot(hive); s != RegStatus::Ok)
        return s;
    KeyLocation where;
    where.folder = HiveRoot(hive);
    for (const auto& element : elements) {
        where.elements.push_back(element);
        where.folder /= registry::FolderName(element);
        bool created = false;
        if (const RegStatus s = MakeFolder(where.folder, FolderMode(hive), created); s != RegStatus::Ok)
            return s;
        if (!created)
            continue;
        if (const RegStatus s = ModifyKey(hive, where, [](KeyFile&) { return Edit{}; }); s != RegStatus::Ok)
            return s;
    }
    return RegStatus::Ok;
}

}  // namespace

const char* RegStatusText(RegStatus status)
{
    switch (status) {
    case RegStatus::Ok: return "success";
    case RegStatus::NotFound: return "not found";
    case RegStatus::WrongType: return "wrong value type";
    case RegStatus::AccessDenied: return "access denied";
    case RegStatus::NoSpace: return "no space left on the device";
    case RegStatus::IoError: return "input/output error";
    case RegStatus::NotAFile: return "not a regular file of at most 16 MiB";
    case RegStatus::Damaged: return "damaged (a line that does not parse, or cut off)";
    }
    return "unknown status";
}

std::filesystem::path HiveRoot(RegHive hive)
{
    if (hive == RegHive::LocalMachine) {
        const std::string over = EnvPath("VLK_MACHINE_REGISTRY");
        return over.empty() ? std::filesystem::path("/etc/xdg/VLK/registry") : std::filesystem::path(over);
    }
    if (const std::string over = EnvPath("VLK_USER_REGISTRY"); !over.empty())
        return over;
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (const std::filesystem::path config = EnvPath("XDG_CONFIG_HOME"); config.is_absolute())
        return config / "VLK" / "registry";
    return HomeFolder() / ".config" / "VLK" / "registry";
}

std::filesystem::path KeyFilePath(RegHive hive, std::string_view path)
{
    return Locate(hive, path).folder / kValuesFile;
}

RegStatus RegistryKey::Open(RegHive hive, std::string_view path, bool create, RegistryKey& out)
{
    const KeyLocation where = Locate(hive, path);
    if (create) {
        if (const RegStatus s = CreateKey(hive, where.elements); s != RegStatus::Ok)
            return s;
    }
    struct stat st {};
    if (::stat(where.folder.c_str(), &st) != 0)
        return LookupFailure(errno);
    if (!S_ISDIR(st.st_mode))
        return create ? RegStatus::IoError : RegStatus::NotFound;
    out.hive_ = hive;
    out.path_ = std::string(path);
    return RegStatus::Ok;
}

RegStatus RegistryKey::ReadDword(std::string_view name, std::uint32_t& out) const
{
    RegValue v;
    const RegStatus s = FindValue(hive_, path_, name, RegValue::Type::Dword, v);
    if (s == RegStatus::Ok)
        out = v.dword;
    return s;
}

RegStatus RegistryKey::ReadString(std::string_view name, std::string& out) const
{
    RegValue v;
    const RegStatus s = FindValue(hive_, path_, name, RegValue::Type::String, v);
    if (s == RegStatus::Ok)
        out = std::move(v.text);
    return s;
}

RegStatus RegistryKey::ReadWholeString(std::string_view name, std::string& out) const
{
    RegValue v;
    const RegStatus s = FindValue(hive_, path_, name, RegValue::Type::String, v, true);
    if (s == RegStatus::Ok)
        out = std::move(v.text);
    return s;
}

RegStatus RegistryKey::WriteDword(std::string_view name, std::uint32_t value) const
{
    RegValue v;
    v.type = RegValue::Type::Dword;
    v.dword = value;
    return StoreValue(hive_, path_, name, std::move(v));
}

RegStatus RegistryKey::WriteString(std::string_view name, std::string_view value) const
{
    RegValue v;
    v.type = RegValue::Type::String;
    v.text = UpToNul(value);
    return StoreValue(hive_, path_, name, std::move(v));
}

RegStatus RegistryKey::DeleteValue(std::string_view name) const
{
    return Modify(hive_, path_, [&](KeyFile& key) {
        return key.Erase(UpToNul(name)) ? Edit{RegStatus::Ok, true} : Edit{RegStatus::NotFound, false};
    });
}

bool RegistryKey::HasValue(std::string_view name) const
{
    std::optional<RegValue> v;
    return ReadOne(hive_, path_, name, v) == RegStatus::Ok && v.has_value();
}

RegStatus RegistryKey::EnumValueNames(std::vector<std::string>& out) const
{
    KeyFile key;
    if (const RegStatus s = ReadKey(hive_, path_, key); s != RegStatus::Ok)
        return s;
    out.clear();
    for (const auto& v : key.values())
        out.push_back(v.name);
    return RegStatus::Ok;
}

RegStatus RegistryKey::ReadDwords(std::vector<RegDwordValue>& out) const
{
    KeyFile key;
    if (const RegStatus s = ReadKey(hive_, path_, key); s != RegStatus::Ok)
        return s;
    out.clear();
    out.reserve(key.values().size());
    for (const auto& v : key.values()) {
        out.push_back({v.name, std::nullopt});
        if (v.type == RegValue::Type::Dword)
            out.back().value = v.dword;
    }
    return RegStatus::Ok;
}

RegStatus RegistryKey::WriteDwords(std::span<const RegDwordValue> changes) const
{
    return Modify(hive_, path_, [&](KeyFile& key) {
        Edit edit;
        for (const RegDwordValue& change : changes) {
            const std::string_view name = UpToNul(change.name);
            if (!change.value) {
                edit.changed = key.Erase(name) || edit.changed;
                continue;
            }
            RegValue v;
            v.name = name;
            v.type = RegValue::Type::Dword;
            v.dword = *change.value;
            edit.changed = key.Set(std::move(v)) || edit.changed;
        }
        return edit;
    });
}

RegStatus DeleteKeyTree(RegHive hive, std::string_view path)
{
    const KeyLocation where = Locate(hive, path);
    if (where.elements.empty())
        return RegStatus::AccessDenied;  // the hive itself is never deleted
    // Move the key out of sight in one step, then remove the moved tree:
    // readers and writers see the whole key or none of it.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path doomed = where.folder.parent_path() /
        ("@deleted-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    if (::rename(where.folder.c_str(), doomed.c_str()) != 0)
        return errno == ENOENT || errno == ENOTDIR ? RegStatus::NotFound : ChangeFailure(errno);
    std::error_code ec;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A writer that opened the key before the move may still add its temp file.
        std::filesystem::remove_all(doomed, ec);
        if (!ec)
            break;
    }
    return RegStatus::Ok;
}

}  // namespace vlk
