// Named events on POSIX named semaphores. Names are per user
// ("/vlk-<uid>-<name>"); an existing semaphore is used only when it belongs
// to this user and nobody else may write it, since /dev/shm is shared by all.
//
// The creator's record: the C library keeps a semaphore in the file
// /dev/shm/sem.<name> and maps only its first sizeof(sem_t) bytes, so the
// creator puts one text line after them, "vlk-creator <pid> <start time>"
// (the start time in clock ticks after boot, from /proc/<pid>/stat, so that
// a process id used again is not taken for the creator). The creator writes
// the whole file without a name and then links it to the event's name, so
// that no name is ever without its record.
#include "platform/events.h"

#include "platform/fd_io.h"
#include "platform/unique_fd.h"

#include "common/error_text.h"
#include "common/object_name.h"
#include "common/process_records.h"

#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>

namespace vlk {
namespace {

// Longest object name, without the leading '/'; well below NAME_MAX once
// the C library has put "sem." in front.
constexpr size_t kMaxName = 200;

constexpr const char* kShmFolder = "/dev/shm";
constexpr size_t kRecordMax = 64;

using detail::ErrnoText;
using detail::SetError;

std::string SemaphoreFile(const std::string& system_name)
{
    return std::string(kShmFolder) + "/sem." + system_name.substr(1);
}

// nullopt when there is no such process.
std::optional<detail::ProcessStat> ReadProcessStat(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    stat.resize(1024);  // the longest stat line is far shorter
    in.read(stat.data(), static_cast<std::streamsize>(stat.size()));
    stat.resize(static_cast<size_t>(in.gcount()));
    return detail::ParseProcessStat(stat);
}

std::string CreatorRecord()
{
    const long pid = ::getpid();
    const auto stat = ReadProcessStat(pid);
    return detail::FormatCreatorRecord({pid, stat ? stat->start : 0});
}

// A record's creator has ended: its process is gone, has ended and waits to
// be reaped (a zombie, state Z or X, which a killed process of a parent that
// has not waited for it stays), or the process with its id started at
// another time.
bool CreatorGone(std::string_view record)
{
    const auto creator = detail::ParseCreatorRecord(record);
    if (!creator)
        return false;
    const auto now = ReadProcessStat(creator->pid);
    return !now || now->state == 'Z' || now->state == 'X' || now->start != creator->start;
}

// A new semaphore's file: the semaphore with no count, shared between
// processes, then the creator's record.
std::string SemaphoreImage()
{
    sem_t initial{};  // whole: no stack bytes go into the file
    ::sem_init(&initial, 1, 0);
    return std::string(reinterpret_cast<const char*>(&initial), sizeof initial) + CreatorRecord();
}

// Puts the file of a new semaphore under the event's name, whole: made as a
// private file without a name (O_TMPFILE), so that a creator killed on the
// way leaves nothing behind, and then linked. errno is EEXIST when the name
// is taken.
bool LinkNewSemaphore(const std::string& system_name, struct stat* id)
{
    UniqueFd file(::open(kShmFolder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (file.get() < 0)
        return false;
    if (const std::error_code error = WriteAll(file.get(), SemaphoreImage())) {
        errno = error.value();
        return false;
    }
    if (::fstat(file.get(), id) != 0)
        return false;
    const std::string unnamed = "/proc/self/fd/" + std::to_string(file.get());
    return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, SemaphoreFile(system_name).c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Checks that the semaphore file is ours and private. On success *id holds
// the file's identity, to check that the one opened next is the same.
bool CheckOwner(const std::string& system_name, struct stat* id, bool& vanished, std::string* error)
{
    const std::string file = SemaphoreFile(system_name);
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
    return ::lstat(SemaphoreFile(system_name).c_str(), &now) == 0 && now.st_dev == id.st_dev &&
           now.st_ino == id.st_ino;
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

// Creates the semaphore exclusively: its handle, or SEM_FAILED with errno
// set (EEXIST when the name is taken, also by one that replaced ours at once).
sem_t* CreateExclusive(const std::string& system_name, struct stat* id)
{
    if (!LinkNewSemaphore(system_name, id))
        return SEM_FAILED;
    sem_t* sem = ::sem_open(system_name.c_str(), 0);
    if (sem == SEM_FAILED) {
        const int failure = errno;
        if (SameFile(system_name, *id))
            ::sem_unlink(system_name.c_str());
        errno = failure == ENOENT ? EEXIST : failure;
        return SEM_FAILED;
    }
    if (!SameFile(system_name, *id)) {
        ::sem_close(sem);
        errno = EEXIST;
        return SEM_FAILED;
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
        struct stat id {};
        sem_t* sem = CreateExclusive(system_name, &id);
        if (sem != SEM_FAILED)
            return std::unique_ptr<NamedEvent>(
                new NamedEvent(sem, std::string(name), true, {id.st_dev, id.st_ino}));
        if (errno != EEXIST) {
            SetError(error, ErrnoText("sem_open " + system_name, errno));
            return nullptr;
        }
        bool vanished = false;
        sem = OpenExisting(system_name, vanished, error);
        if (sem)
            return std::unique_ptr<NamedEvent>(new NamedEvent(sem, std::string(name), false, {}));
        if (!vanished)
            return nullptr;
    }
    return nullptr;
}

std::unique_ptr<NamedEvent> NamedEvent::CreateNew(std::string_view name, std::string* error)
{
    const std::string system_name = SystemName(name);
    struct stat id {};
    sem_t* sem = CreateExclusive(system_name, &id);
    if (sem == SEM_FAILED) {
        SetError(error, ErrnoText("sem_open " + system_name, errno));
        return nullptr;
    }
    return std::unique_ptr<NamedEvent>(new NamedEvent(sem, std::string(name), true, {id.st_dev, id.st_ino}));
}

void NamedEvent::Unlink(std::string_view name)
{
    ::sem_unlink(SystemName(name).c_str());
}

std::size_t NamedEvent::RemoveStale()
{
    // Without /proc no creator can be told gone; nothing is removed then.
    if (!ReadProcessStat(::getpid()))
        return 0;
    const std::string prefix = "sem." + SystemName("").substr(1);
    DIR* folder = ::opendir(kShmFolder);
    if (!folder)
        return 0;
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string file_name = entry->d_name;
        if (file_name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string system_name = "/" + file_name.substr(4);
        UniqueFd file(::openat(::dirfd(folder), file_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        char record[kRecordMax] = {};
        const ssize_t n = ::pread(file.get(), record, sizeof record, sizeof(sem_t));
        if (n <= 0 || !CreatorGone(std::string_view(record, static_cast<size_t>(n))))
            continue;
        if (SameFile(system_name, st) && ::sem_unlink(system_name.c_str()) == 0)
            ++removed;
    }
    ::closedir(folder);
    return removed;
}

NamedEvent::NamedEvent(void* sem, std::string name, bool created, FileId file)
    : sem_(sem), name_(std::move(name)), created_(created), file_(file)
{
}

NamedEvent::~NamedEvent()
{
    ::sem_close(static_cast<sem_t*>(sem_));
    if (!created_)
        return;
    // Only while the name still means the semaphore this object created.
    const std::string system_name = SystemName(name_);
    struct stat id {};
    id.st_dev = file_.device;
    id.st_ino = file_.inode;
    if (SameFile(system_name, id))
        ::sem_unlink(system_name.c_str());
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
