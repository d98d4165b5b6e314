#pragma once
// Lets a worker thread run one step below the priority of the threads that
// serve the bus and the user.

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace framehub {

inline void LowerThreadPriority()
{
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, nice + 1);
}

}  // namespace framehub
