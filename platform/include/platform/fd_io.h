#pragma once
// Whole reads and writes on a file descriptor: retried after signals and
// short transfers until done, an error, or the end of the file. Errors come
// back as std::error_code (errno's), never thrown; an empty one is success.
// Used beside UniqueFd wherever a file or pipe is read or written in full.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace vlk {

// Writes all of data. A write that takes nothing fails with EIO.
std::error_code WriteAll(int fd, std::string_view data);
std::error_code WriteAll(int fd, const void* data, std::size_t size);

// Appends what is left to read to out, refusing more than max bytes in all
// (EFBIG: out then holds max bytes at most).
std::error_code ReadAll(int fd, std::string& out, std::size_t max);

// Reads up to size bytes, fewer only at the end of the file; got says how
// many (also after an error).
std::error_code ReadUpTo(int fd, void* data, std::size_t size, std::size_t& got);

}  // namespace vlk
