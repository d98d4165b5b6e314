#pragma once
// Replacing a whole file so that readers, and the file after a crash, see
// either the old content or the new one, never a torn mix: the bytes go to a
// new file in the same folder, which is fsynced and renamed over the old one.

#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

namespace vlk {

struct ReplaceFailure {
    enum class Step {
        Create,  // no new file could be made in the folder
        Write,   // writing, syncing or renaming it failed
    };
    Step step;
    std::error_code error;
};

// Writes bytes as the new content of path. A symbolic link at path is
// never followed: the new file replaces the link itself, so a link planted
// in a shared folder cannot turn the write onto another file. An existing
// regular file keeps its mode, anything else is replaced by a file of 0666
// less the umask. On failure the old file is untouched and no
// temporary file is left.
std::optional<ReplaceFailure> ReplaceFileAtomically(const std::filesystem::path& path,
                                                    std::span<const unsigned char> bytes);

}  // namespace vlk
