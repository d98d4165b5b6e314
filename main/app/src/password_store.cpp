#include "app/password_store.h"

#include <sodium.h>

#include "lang/zek_texts.h"

namespace {

// The message of every failed password write; it is the store's own text.
constexpr const char* kFailedToSetPassword = "Failed to set Password!";
constexpr std::uint32_t kFailedToSetRegistry = 1452;

bool SodiumReady()
{
    // Initialized once, and safely so when pool threads arrive together, as a function-local
    // static. sodium_init() returns 1 when the library was already initialized, hence the test for
    // >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

namespace password_hash {

// Returns an empty string on failure, which callers must test before storing. The result carries
// its own random salt, so hashing one password twice gives different strings; compare through
// Verify, not with ==.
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
    // The tests run in this order so that a failed hash never reaches the registry and an existing
    // value survives.
    if (hash.empty() || !OpenKey(key) || key.WriteString(value, hash) != vlk::RegStatus::Ok) {
        Show(kFailedToSetPassword);
        return false;
    }
    return true;
}

bool CPasswordStore::CheckIGrPassword(std::string_view text)
{
    vlk::RegistryKey key;
    std::string stored;
    if (!OpenKey(key) || key.ReadString(kIGrValue, stored) != vlk::RegStatus::Ok) {
        // First use: the I>> password is the installation's initial one.
        if (!OpenKey(key) || key.ReadString(kInitialIGrValue, stored) != vlk::RegStatus::Ok ||
            key.WriteString(kIGrValue, stored) != vlk::RegStatus::Ok) {
            Show(kFailedToSetPassword);
            return false;
        }
    }
    return password_hash::Verify(stored, text);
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
    vlk::RegistryKey key;
    std::string stored;
    return OpenKey(key) && key.ReadString(kWritePasswordValue, stored) == vlk::RegStatus::Ok &&
           password_hash::Verify(stored, text);
}

bool CPasswordStore::HasWritePassword()
{
    vlk::RegistryKey key;
    std::string stored;
    return OpenKey(key) && key.ReadString(kWritePasswordValue, stored) == vlk::RegStatus::Ok;
}

bool CPasswordStore::DeleteWritePassword()
{
    vlk::RegistryKey key;
    return OpenKey(key) && key.DeleteValue(kWritePasswordValue) == vlk::RegStatus::Ok;
}

std::string CPasswordStore::GetParameterDirectory()
{
    vlk::RegistryKey key;
    std::string dir;
    const bool opened = OpenKey(key);
    if (opened && key.ReadString(kParameterDirValue, dir) == vlk::RegStatus::Ok)
        return dir;
    if (!opened || key.WriteString(kParameterDirValue, "") != vlk::RegStatus::Ok)
        Show(vlk::ZekResources().String(kFailedToSetRegistry));
    return {};
}

bool CPasswordStore::SetParameterDirectory(std::string_view path)
{
    vlk::RegistryKey key;
    return OpenKey(key) && key.WriteString(kParameterDirValue, path) == vlk::RegStatus::Ok;
}

bool CPasswordStore::SeedInitialIGrPassword(std::string_view initial)
{
    vlk::RegistryKey key;
    const std::string hash = password_hash::Make(initial);
    if (hash.empty() || !OpenKey(key) || key.WriteString(kInitialIGrValue, hash) != vlk::RegStatus::Ok)
        return false;
    // The initial value is replaced on each call, but a password already in use is left alone.
    return key.HasValue(kIGrValue) || key.WriteString(kIGrValue, hash) == vlk::RegStatus::Ok;
}
