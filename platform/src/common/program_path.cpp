/*
 * Reads the /proc/self/exe link and turns a failed read into an empty path.
 */
#include "program_path.h"

namespace vlk::detail {

std::filesystem::path ProgramPath()
{
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

}  // namespace vlk::detail
