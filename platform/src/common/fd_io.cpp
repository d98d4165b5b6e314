#include "platform/fd_io.h"

#include <cerrno>
#include <unistd.h>

namespace vlk {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

std::error_code WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            return std::make_error_code(std::errc::io_error);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

std::error_code WriteAll(int fd, std::string_view data)
{
    return WriteAll(fd, data.data(), data.size());
}

std::error_code ReadAll(int fd, std::string& out, std::size_t max)
{
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            return {};
        if (out.size() + static_cast<std::size_t>(n) > max)
            return std::make_error_code(std::errc::file_too_large);
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::error_code ReadUpTo(int fd, void* data, std::size_t size, std::size_t& got)
{
    auto* bytes = static_cast<unsigned char*>(data);
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace vlk
