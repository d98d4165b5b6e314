#include "passwords/password_store.h"

#include <sodium.h>

#include <optional>

#include "lang/zek_texts.h"

namespace zek {
namespace {

// The message of every failed password write; it is the store's own text.
constexpr const char* kFailedToSetPassword = "Failed to set Password!";

// The installation setting's default, for a machine whose install step never
// stored an initial I>> password.
constexpr std::string_view kBuiltinInitialIGrPassword = "qmv";

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

namespace password_hash {

std::string Make(std::string_view password)
{
    if (!SodiumReady())
        return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return out;
}

bool Verify(const std::string& hash, std::string_view password)
{
    return SodiumReady() && crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace password_hash

CPasswordStore::CPasswordStore(MessageSink show_message) : show_message_(std::move(show_message)) {}

void CPasswordStore::Show(const std::string& text) const
{
    if (show_message_)
        show_message_(text);
}

bool CPasswordStore::OpenKey(vlk::RegistryKey& key)
{
    return vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kPrefsKey, true, key) == vlk::RegStatus::Ok;
}

bool CPasswordStore::WriteHash(const char* value, std::string_view text)
{
    vlk::RegistryKey key;
    const std::string hash = password_hash::Make(text);
    if (hash.empty() || !OpenKey(key) || key.WriteString(value, hash) != vlk::RegStatus::Ok) {
        Show(kFailedToSetPassword);
        return false;
    }
    return true;
}

vlk::RegStatus CPasswordStore::ReadHash(const char* value, std::string& hash, std::string* why)
{
    vlk::RegistryKey key;
    vlk::RegStatus status = vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kPrefsKey, false, key);
    if (status == vlk::RegStatus::Ok)
        status = key.ReadWholeString(value, hash);
    if (why && status != vlk::RegStatus::Ok && status != vlk::RegStatus::NotFound)
        *why = std::string(vlk::RegStatusText(status)) + " in " +
               vlk::KeyFilePath(vlk::RegHive::LocalMachine, kPrefsKey).string();
    return status;
}

bool CPasswordStore::CheckIGrPassword(std::string_view text)
{
    std::string stored, why;
    const vlk::RegStatus status = ReadHash(kIGrValue, stored, &why);
    if (status == vlk::RegStatus::Ok)
        return password_hash::Verify(stored, text);
    if (status != vlk::RegStatus::NotFound) {
        const std::uint32_t id = vlk::zek_text::kIGrPasswordUnreadable;
        Show(vlk::ZekResources().FormatString(id, {why}));
        return false;
    }
    // First use: the I>> password is the installation's initial one.
    vlk::RegistryKey key;
    if (!OpenKey(key) || key.ReadString(kInitialIGrValue, stored) != vlk::RegStatus::Ok)
        stored = password_hash::Make(kBuiltinInitialIGrPassword);
    if (stored.empty() || !OpenKey(key) || key.WriteString(kIGrValue, stored) != vlk::RegStatus::Ok) {
        Show(kFailedToSetPassword);
        return false;
    }
    return password_hash::Verify(stored, text);
}

bool CPasswordStore::IGrPasswordReadable(std::string* why)
{
    std::string stored;
    const vlk::RegStatus status = ReadHash(kIGrValue, stored, why);
    return status == vlk::RegStatus::Ok || status == vlk::RegStatus::NotFound;
}

bool CPasswordStore::SetIGrPassword(std::string_view text)
{
    return WriteHash(kIGrValue, text);
}

bool CPasswordStore::SetWritePassword(std::string_view text)
{
    return WriteHash(kWritePasswordValue, text);
}

bool CPasswordStore::CheckWritePassword(std::string_view text)
{
    std::string stored;
    return ReadHash(kWritePasswordValue, stored) == vlk::RegStatus::Ok && password_hash::Verify(stored, text);
}

WritePasswordState CPasswordStore::WritePassword(std::string* why)
{
    std::string stored;
    switch (ReadHash(kWritePasswordValue, stored, why)) {
    case vlk::RegStatus::Ok: return WritePasswordState::Set;
    case vlk::RegStatus::NotFound: return WritePasswordState::None;
    default: return WritePasswordState::Unreadable;
    }
}

bool CPasswordStore::HasWritePassword()
{
    return WritePassword() == WritePasswordState::Set;
}

bool CPasswordStore::DeleteWritePassword()
{
    vlk::RegistryKey key;
    vlk::RegStatus status = vlk::RegistryKey::Open(vlk::RegHive::LocalMachine, kPrefsKey, true, key);
    if (status == vlk::RegStatus::Ok)
        status = key.DeleteValue(kWritePasswordValue);
    if (status == vlk::RegStatus::Ok || status == vlk::RegStatus::NotFound)
        return true;
    Show(vlk::ZekResources().String(kFailedToSetRegistry) + " (" + vlk::RegStatusText(status) + " in " +
         vlk::KeyFilePath(vlk::RegHive::LocalMachine, kPrefsKey).string() + ")");
    return false;
}

namespace {

std::optional<std::string> ReadDirectory(vlk::RegHive hive)
{
    vlk::RegistryKey key;
    std::string dir;
    if (vlk::RegistryKey::Open(hive, kPrefsKey, false, key) != vlk::RegStatus::Ok ||
        key.ReadString(kParameterDirValue, dir) != vlk::RegStatus::Ok)
        return std::nullopt;
    return dir;
}

bool WriteDirectory(vlk::RegHive hive, std::string_view dir)
{
    vlk::RegistryKey key;
    return vlk::RegistryKey::Open(hive, kPrefsKey, true, key) == vlk::RegStatus::Ok &&
           key.WriteString(kParameterDirValue, dir) == vlk::RegStatus::Ok;
}

// The machine value where it can be written; otherwise, and whenever the
// user hive holds one already (it is read first), the user's own.
bool StoreDirectory(std::string_view dir)
{
    if (WriteDirectory(vlk::RegHive::LocalMachine, dir) && !ReadDirectory(vlk::RegHive::CurrentUser))
        return true;
    return WriteDirectory(vlk::RegHive::CurrentUser, dir);
}

}  // namespace

std::string CPasswordStore::GetParameterDirectory()
{
    for (const vlk::RegHive hive : {vlk::RegHive::CurrentUser, vlk::RegHive::LocalMachine})
        if (auto dir = ReadDirectory(hive))
            return *dir;
    if (!StoreDirectory(""))
        Show(vlk::ZekResources().String(kFailedToSetRegistry));
    return {};
}

bool CPasswordStore::SetParameterDirectory(std::string_view path)
{
    return StoreDirectory(path);
}

bool CPasswordStore::SeedInitialIGrPassword(std::string_view initial)
{
    vlk::RegistryKey key;
    const std::string hash = password_hash::Make(initial);
    if (hash.empty() || !OpenKey(key) || key.WriteString(kInitialIGrValue, hash) != vlk::RegStatus::Ok)
        return false;
    return key.HasValue(kIGrValue) || key.WriteString(kIGrValue, hash) == vlk::RegStatus::Ok;
}

}  // namespace zek
