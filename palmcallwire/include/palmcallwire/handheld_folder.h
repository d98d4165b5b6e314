#pragma once
// The handheld's folder (a mount point or a sync folder) as the user
// registry keeps it: HKCU "Software\VLK\ZEK\Settings", string "PalmFolder",
// an absolute path. No value, an empty one or a relative one: no folder,
// no handheld. No Qt here.

#include <filesystem>
#include <optional>

#include "platform/registry.h"

namespace palm {

inline constexpr char kSettingsKey[] = "Software\\VLK\\ZEK\\Settings";
inline constexpr char kFolderValue[] = "PalmFolder";

// The folder as set now; nullopt when none is set.
std::optional<std::filesystem::path> HandheldFolder();

// Stores an absolute folder; an empty path removes the setting. A relative
// path is not stored (IoError): it would depend on the working directory.
vlk::RegStatus SetHandheldFolder(const std::filesystem::path& folder);

}  // namespace palm
