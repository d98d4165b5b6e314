// Named events on POSIX named semaphores. Names are per user
// ("/vlk-<uid>-<name>"); an existing semaphore is used only when it belongs
// to this user and nobody else may write it, since /dev/shm is shared by all.
#include "platform/events.h"

#include "common/error_text.h"
#include "common/object_name.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace vlk {
namespace {

// Longest object name, without the leading '/'; well below NAME_MAX once
// the C library has put "sem." in front.
constexpr size_t kMaxName = 200;

using detail::ErrnoText;
using detail::SetError;

// Checks that the semaphore file is ours and private. On success *id holds
// the file's identity, to check that the one opened next is the same.
bool CheckOwner(const std::string& system_name, struct stat* id, bool& vanished, std::string* error)
{
    const std::string file = "/dev/shm/sem." + system_name.substr(1);
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        vanished = errno == ENOENT;
        SetError(error, ErrnoText("cannot check " + file, errno));
        return false;
    }
    const int r = ::fstat(fd, id);
    ::close(fd);
    if (r != 0 || !S_ISREG(id->st_mode) || id->st_uid != ::geteuid() || (id->st_mode & 022) != 0) {
        SetError(error, "event " + system_name + " belongs to another user or is writable by others");
        return false;
    }
    return true;
}

bool SameFile(const std::string& system_name, const struct stat& id)
{
    struct stat now {};
    const std::string file = "/dev/shm/sem." + system_name.substr(1);
    return ::lstat(file.c_str(), &now) == 0 && now.st_dev == id.st_dev && now.st_ino == id.st_ino;
}

// Opens the semaphore of another process of this user. vanished: the name
// was removed meanwhile, so creating it may be tried again.
sem_t* OpenExisting(const std::string& system_name, bool& vanished, std::string* error)
{
    struct stat id {};
    vanished = false;
    if (!CheckOwner(system_name, &id, vanished, error))
        return nullptr;
    sem_t* sem = ::sem_open(system_name.c_str(), 0);
    if (sem == SEM_FAILED) {
        vanished = errno == ENOENT;
        SetError(error, ErrnoText("sem_open " + system_name, errno));
        return nullptr;
    }
    if (!SameFile(system_name, id)) {
        ::sem_close(sem);
        SetError(error, "event " + system_name + " was replaced while it was opened");
        return nullptr;
    }
    return sem;
}

}  // namespace

std::string NamedEvent::SystemName(std::string_view name)
{
    return "/" + detail::ObjectName("vlk-" + std::to_string(::geteuid()) + "-", name, kMaxName);
}

std::unique_ptr<NamedEvent> NamedEvent::CreateOrOpen(std::string_view name, std::string* error)
{
    const std::string system_name = SystemName(name);
    // The name may vanish (Unlink elsewhere) between a failed create and the
    // open, so try a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        sem_t* sem = ::sem_open(system_name.c_str(), O_CREAT | O_EXCL, 0600, 0);
        if (sem != SEM_FAILED)
            return std::unique_ptr<NamedEvent>(new NamedEvent(sem, std::string(name)));
        if (errno != EEXIST) {
            SetError(error, ErrnoText("sem_open " + system_name, errno));
            return nullptr;
        }
        bool vanished = false;
        sem = OpenExisting(system_name, vanished, error);
        if (sem)
            return std::unique_ptr<NamedEvent>(new NamedEvent(sem, std::string(name)));
        if (!vanished)
            return nullptr;
    }
    return nullptr;
}

void NamedEvent::Unlink(std::string_view name)
{
    ::sem_unlink(SystemName(name).c_str());
}

NamedEvent::NamedEvent(void* sem, std::string name) : sem_(sem), name_(std::move(name)) {}

NamedEvent::~NamedEvent()
{
    ::sem_close(static_cast<sem_t*>(sem_));
}

void NamedEvent::Set()
{
    // Auto-reset: a signalled event stays signalled once. Two setters racing
    // may both post; the waiter then wakes once more and finds nothing new.
    sem_t* sem = static_cast<sem_t*>(sem_);
    int value = 0;
    if (::sem_getvalue(sem, &value) == 0 && value > 0)
        return;
    ::sem_post(sem);
}

void NamedEvent::Wait()
{
    while (::sem_wait(static_cast<sem_t*>(sem_)) != 0 && errno == EINTR) {
    }
}

bool NamedEvent::WaitFor(std::chrono::milliseconds timeout)
{
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    const auto ms = timeout.count() < 0 ? 0 : timeout.count();
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>((ms % 1000) * 1000000);
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    for (;;) {
        if (::sem_clockwait(static_cast<sem_t*>(sem_), CLOCK_MONOTONIC, &deadline) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

}  // namespace vlk
