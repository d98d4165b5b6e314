#pragma once
// Key paths of the settings store: split at '\', compared without regard to
// ASCII case, and mapped onto folder names that are the same for every
// spelling of a key.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vlk::registry {

// The non-empty elements of a key path ("Software\\VLK\\" -> {"Software", "VLK"}).
std::vector<std::string> SplitKeyPath(std::string_view path);

// ASCII lower case; other bytes unchanged.
std::string FoldCase(std::string_view text);

// The folder name of one path element: case-folded, with every byte outside
// [a-z0-9_.-] (and a leading '.') written as %XX, so that every name is a
// plain file name and none starts with '@' (kept for the store's own files).
std::string FolderName(std::string_view element);

// The folder of a key below its hive root.
std::filesystem::path KeyFolder(const std::vector<std::string>& elements);

// The key path as written in the key file's header: elements joined with
// '\', control bytes written as \xHH.
std::string DisplayPath(const std::vector<std::string>& elements);

}  // namespace vlk::registry
