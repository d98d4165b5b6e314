/*
 * Reads, stores and removes the handheld's folder setting in the user registry, with the same
 * absolute-path rule applied on the way in and on the way out.
 */
#include "palmcallwire/handheld_folder.h"

#include <string>

namespace palm {

std::optional<std::filesystem::path> HandheldFolder()
{
    vlk::RegistryKey key;
    std::string value;
    if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kSettingsKey, false, key) != vlk::RegStatus::Ok ||
        key.ReadString(kFolderValue, value) != vlk::RegStatus::Ok)
        return std::nullopt;
    std::filesystem::path folder(value);
    // The value is checked again here because something other than SetHandheldFolder may have
    // written it; "sync/palm" counts as no folder.
    if (folder.empty() || !folder.is_absolute())
        return std::nullopt;
    return folder;
}

vlk::RegStatus SetHandheldFolder(const std::filesystem::path& folder)
{
    if (!folder.empty() && !folder.is_absolute())
        return vlk::RegStatus::IoError;
    vlk::RegistryKey key;
    if (folder.empty()) {
        const vlk::RegStatus s = vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kSettingsKey, false, key);
        // A missing key means there is nothing to remove, so removing the setting twice succeeds
        // both times. Other errors reach the caller.
        if (s != vlk::RegStatus::Ok)
            return s == vlk::RegStatus::NotFound ? vlk::RegStatus::Ok : s;
        const vlk::RegStatus deleted = key.DeleteValue(kFolderValue);
        return deleted == vlk::RegStatus::NotFound ? vlk::RegStatus::Ok : deleted;
    }
    if (const vlk::RegStatus s = vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kSettingsKey, true, key);
        s != vlk::RegStatus::Ok)
        return s;
    return key.WriteString(kFolderValue, folder.string());
}

}  // namespace palm
