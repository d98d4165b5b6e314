#pragma once
// PC parameter files ("*.zek"): a 4-byte tag "001" or "002" with a zero
// byte, the 16-byte device block, and in "002" the range type and the
// hardware type (i32, little-endian). 20 or 28 bytes, nothing else.

#include <filesystem>
#include <system_error>

#include "model/parameter_block.h"

namespace vlk {

enum class ParameterFileRead {
    kOk,
    kCannotOpen,
    kWrongFile,  // no "001"/"002" tag, or shorter than its version's 20 or 28 bytes:
                 // the caller shows string 1451 "Falsche Datei"
};

enum class ParameterFileWrite {
    kOk,
    kCannotCreate,  // the file could not be created in its folder
    kWriteFailed,   // writing, syncing or replacing failed; any old file is untouched
};

// Reads into p, which changes only on kOk. "001" sets the range type to 2
// and leaves the hardware type; the checksum is taken as stored. Bytes
// after the version's length are not read.
// os_error, when given, receives the system's reason for kCannotOpen.
ParameterFileRead ReadParameterFile(const std::filesystem::path& path, dt_parameter& p,
                                    std::error_code* os_error = nullptr);

// Writes "002" (28 bytes) unless the range type is 0, then "001" (20 bytes).
// The file is replaced atomically: written to a temporary file in the same
// folder, synced and renamed over the old one, so a failed or interrupted
// save never leaves a partial file.
ParameterFileWrite WriteParameterFile(const std::filesystem::path& path, const dt_parameter& p,
                                      std::error_code* os_error = nullptr);

}  // namespace vlk
