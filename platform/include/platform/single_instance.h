#pragma once
// The single-instance guard of the servers: an flock'ed file named like the
// Windows mutex ("VLK_FRAME_HUB Class") in $XDG_RUNTIME_DIR/vlk/, or, where
// no runtime folder is set, in vlk/ of the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache), which only the user can create. The
// vlk folder must be the user's own and closed to others: one that another
// user planted, or that others may change, is reported and not used. The
// lock is held while the object lives and released by the system when the
// process ends, however it ends.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vlk {

class SingleInstanceLock {
public:
    enum class Result { Acquired, AlreadyRunning, Error };

    // Acquired: *out holds the lock. AlreadyRunning: another process holds it.
    static Result Acquire(std::string_view name, std::unique_ptr<SingleInstanceLock>& out,
                          std::string* error = nullptr);

    // The process that holds the lock of this name, as its file tells;
    // nothing when no process holds it or the file cannot be read.
    static std::optional<pid_t> Holder(std::string_view name);

    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

private:
    explicit SingleInstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace vlk
