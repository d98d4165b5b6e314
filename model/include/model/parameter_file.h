#pragma once
// PC parameter files ("*.zek"): a 4-byte tag "001" or "002" with a zero
// byte, the 16-byte device block, and in "002" the range type and the
// hardware type (i32, little-endian). 20 or 28 bytes, nothing else.

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "model/parameter_block.h"

namespace vlk {

enum class ParameterFileRead {
    Ok,
    CannotOpen,
    WrongFile,  // no "001"/"002" tag, or cut short: the caller shows string 1451 "Falsche Datei"
};

enum class ParameterFileWrite {
    Ok,
    CannotCreate,  // the file could not be created in its folder
    WriteFailed,   // writing, syncing or replacing failed; any old file is untouched
};

// Reads into p, which changes only on Ok. "001" sets the range type to 2
// and leaves the hardware type; the checksum is taken as stored. A file
// shorter than its version's length is WrongFile; bytes after it are not
// read. Only a regular
// file is read: a folder, a FIFO or a device is CannotOpen (and never
// waited on). os_error, when given, receives the reason for CannotOpen.
ParameterFileRead ReadParameterFile(const std::filesystem::path& path, dt_parameter& p,
                                    std::error_code* os_error = nullptr);

// The same rules on the bytes of a file: Ok or WrongFile.
ParameterFileRead ParseParameterFile(std::span<const std::uint8_t> bytes, dt_parameter& p);
// The bytes that WriteParameterFile writes for p.
std::vector<std::uint8_t> ParameterFileBytes(const dt_parameter& p);

// The reason for a path that names no regular file and no folder ("not a
// regular file").
std::error_code NotARegularFile();

// Writes "002" (28 bytes) unless the range type is 0, then "001" (20 bytes).
// The file is replaced atomically: written to a temporary file in the same
// folder, synced and renamed over the old one, so a failed or interrupted
// save never leaves a partial file.
ParameterFileWrite WriteParameterFile(const std::filesystem::path& path, const dt_parameter& p,
                                      std::error_code* os_error = nullptr);

}  // namespace vlk
