#pragma once
// The file of the running program.

#include <filesystem>

namespace vlk::detail {

// The absolute path of the running program (/proc/self/exe); empty when
// the system cannot tell.
std::filesystem::path ProgramPath();

}  // namespace vlk::detail
