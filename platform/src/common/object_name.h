#pragma once
// Names of system objects (semaphores, lock files) made from names that
// programs choose: every byte outside [A-Za-z0-9_.{}-] is written as %XX,
// and a name longer than the cap keeps its start and ends in '~' and a hash
// of the whole name ('~' never appears otherwise), so that names stay apart.

#include <cstddef>
#include <string>
#include <string_view>

namespace vlk::detail {

std::string ObjectName(std::string_view prefix, std::string_view name, std::size_t cap);

}  // namespace vlk::detail
