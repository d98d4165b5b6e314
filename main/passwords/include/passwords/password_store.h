#pragma once
// The two passwords of this PC and the parameter directory, kept in the
// machine hive under "Software\VLK\VINTRA\Prefs":
//   "IGrGR"        the I>> password's hash; created on first use from the
//                  installation's initial I>> password
//   "SetPraZek"    the write password's hash; absent = no write password
//   "DEF_PARA_DIR" the parameter directory; created as "" on first use
// A password is stored only as a salted slow hash (Argon2id string), never as
// text. The initial I>> password is an installation setting: the install
// step stores its hash as "InitialIGrGR" (zekctl password seed-initial);
// without it the setting's default "qmv" applies.
//
// The machine hive is writable by root only: for other users every password
// write fails, which is reported through the message sink, as the dialogs
// show it.
//
// Writing to a relay fails closed: only a write password that is not there
// (no value, no key, no hive) lets a write go on without asking. Settings
// that cannot be read (a file this user may not read, an I/O error, a value
// of the wrong type, a key file that does not parse whole or is no regular
// file) refuse the write with a message that names the file. The I>>
// password is read the same way: only a missing one is first use. Every write path asks
// WritePassword() and follows that rule, and so does the write password's
// dialog. The parameter directory is each user's where the machine value
// cannot be written: the same key of the user hive is read first and written
// when the machine hive refuses.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace zek {

inline constexpr const char* kPrefsKey = "Software\\VLK\\VINTRA\\Prefs";
inline constexpr const char* kIGrValue = "IGrGR";
inline constexpr const char* kWritePasswordValue = "SetPraZek";
inline constexpr const char* kParameterDirValue = "DEF_PARA_DIR";
inline constexpr const char* kInitialIGrValue = "InitialIGrGR";
// The text of a setting that cannot be stored ("Failed to set Registry!").
inline constexpr std::uint32_t kFailedToSetRegistry = 1452;

// Salted slow hashes of passwords (libsodium crypto_pwhash_str, interactive limits).
namespace password_hash {
// The hash string, or "" when hashing failed (out of memory).
std::string Make(std::string_view password);
bool Verify(const std::string& hash, std::string_view password);
}  // namespace password_hash

// Whether a write password guards writes to the relay.
enum class WritePasswordState {
    None,        // no write password: the write goes on without asking
    Set,         // ask for it and check it
    Unreadable,  // the settings cannot be read: refuse the write
};

class CPasswordStore {
public:
    using MessageSink = std::function<void(const std::string& text)>;

    // Messages ("Failed to set Password!", "Failed to set Registry!") go to
    // show_message; none are shown when it is empty.
    explicit CPasswordStore(MessageSink show_message = {});

    // False, with a message, also when "IGrGR" cannot be read: only a
    // missing one is first use.
    bool CheckIGrPassword(std::string_view text);
    // Whether "IGrGR" is there or missing (first use); false with *why when
    // it cannot be read.
    bool IGrPasswordReadable(std::string* why = nullptr);
    bool SetIGrPassword(std::string_view text);
    bool SetWritePassword(std::string_view text);
    bool CheckWritePassword(std::string_view text);
    // The state for a write path; *why tells what could not be read.
    WritePasswordState WritePassword(std::string* why = nullptr);
    // Whether "SetPraZek" can be read (false also when it cannot be).
    bool HasWritePassword();
    // True also when there was none; a failure is reported (1452 and why).
    bool DeleteWritePassword();

    std::string GetParameterDirectory();
    bool SetParameterDirectory(std::string_view path);

    // The install step (root): creates the key, stores the hash of the
    // initial I>> password and seeds "IGrGR" from it when it is missing.
    bool SeedInitialIGrPassword(std::string_view initial);

private:
    bool OpenKey(vlk::RegistryKey& key);
    // A password's hash from a key that parses whole; *why names what could
    // not be read and the file, for any status but Ok and NotFound.
    vlk::RegStatus ReadHash(const char* value, std::string& hash, std::string* why = nullptr);
    bool WriteHash(const char* value, std::string_view text);
    void Show(const std::string& text) const;

    MessageSink show_message_;
};

}  // namespace zek
