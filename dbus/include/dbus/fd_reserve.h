#pragma once
// Descriptors kept in reserve for the replies that carry descriptors (the
// frame pipe methods). The bus library copies every descriptor it sends, so
// a reply needs free slots also when every other descriptor of the process
// is taken: a refused call then still answers false, with /dev/null in
// place of its descriptors, and never fails as a bus error.
//
// Use on the thread that serves the bus.

#include <fcntl.h>

#include <sdbus-c++/Types.h>

#include <cstddef>
#include <vector>

#include "platform/unique_fd.h"

namespace vlkbus {

class CFdReserve {
public:
    // Holds twice the descriptors of the largest reply: one carried, one
    // slot for its copy, for each.
    explicit CFdReserve(std::size_t carried_at_most) : count_(2 * carried_at_most) { Refill(); }

    // Opens again what a reply used of the reserve, as far as slots are free.
    void Refill()
    {
        while (held_.size() < count_) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            held_.emplace_back(fd);
        }
    }

    // A descriptor of /dev/null for a refusal's reply: a new one, or one of
    // the reserve when no other can be opened.
    sdbus::UnixFd Null()
    {
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0 && !held_.empty()) {
            fd = held_.back().release();
            held_.pop_back();
        }
        return sdbus::UnixFd(fd, sdbus::adopt_fd);
    }

    // Frees slots for the copies of the descriptors a reply carries.
    void MakeRoom(std::size_t carried)
    {
        for (std::size_t i = 0; i < carried && !held_.empty(); ++i)
            held_.pop_back();
    }

private:
    const std::size_t count_;
    std::vector<vlk::UniqueFd> held_;
};

}  // namespace vlkbus
