// Child processes: started with fork/exec, stopped by their own pid, reaped.
#include "testsupport/testsupport.h"

#include "spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

// Starts programs with fork and exec, exchanges text with them, and reduces the way they end to
// one number. Spawn prepares path, arguments, environment and descriptors in the parent, and the
// child only applies them. Run connects three pipes and uses one deadline for both the pumping and
// the wait for the end, while ChildProcess sends output to files and leaves the child running
// between calls. A pid stays valid only until its child is reaped, so ChildProcess treats a filled
// status_ as the point after which it no longer signals or waits.
extern char** environ;

namespace testsupport {
namespace detail {
namespace {

// Without a '=' find returns npos, and substr then keeps the whole entry as the name.
std::string EnvName(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

// Drops inherited entries that extra_env names, then appends the extras. With HOME=/root and
// LANG=C inherited, the extra HOME=/tmp gives LANG=C, HOME=/tmp. Names repeated inside extra_env
// itself are all kept.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra_env)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& extra : extra_env)
            replaced = replaced || EnvName(extra) == EnvName(entry);
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    return env;
}

// Searches PATH here because execve does not, and because getenv and string building are not
// allowed in the child after fork.
std::string ResolveProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The bound is inclusive so that an empty last field is seen too: for "/bin:" the second round
    // starts at 5, the size, and yields an empty folder, which stands for the current one.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start);
        candidate = (candidate.empty() ? "." : candidate) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    // Nothing was found, so execve gets the bare name; if that fails as well, the child ends with
    // 127.
    return program;
}

// The pointers lead into the given strings, so these must stay alive and unchanged until exec. The
// closing null is how execve finds the end of the list.
std::vector<char*> CStrings(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecChild(const char* program, char* const* argv, char* const* envp, const FdMap& fds)
{
    // A blocked signal stays blocked across exec, and Run calls Spawn with SIGPIPE blocked. An
    // ignored signal stays ignored too, hence the reset to SIG_DFL.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    // Move every source out of the way first, so that no target clobbers a
    // source that a later mapping still needs.
    int moved[16];
    const size_t count = fds.size() < 16 ? fds.size() : 16;
    // For the mappings 0 <- 1 and 1 <- 0, a direct dup2 would overwrite 0 before the second one
    // reads it. Copies numbered 64 or higher keep both sources.
    for (size_t i = 0; i < count; ++i)
        moved[i] = fcntl(fds[i].second, F_DUPFD_CLOEXEC, 64);
    // dup2 leaves close-on-exec off on the target, so the target survives execve while the high
    // copies close by themselves.
    for (size_t i = 0; i < count; ++i) {
        if (moved[i] < 0 || dup2(moved[i], fds[i].first) < 0)
            _exit(127);
    }
    execve(program, argv, envp);
    // _exit, not exit: the parent's exit handlers and unflushed stdio buffers were copied by fork
    // and must not run or be written here.
    _exit(127);
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env, const FdMap& fds)
{
    if (argv.empty())
        throw std::invalid_argument("Spawn: empty argv");
    // ExecChild has a fixed array of 16, as it cannot allocate; a longer map is refused here
    // rather than cut short there.
    if (fds.size() > 16)
        throw std::invalid_argument("Spawn: too many descriptors");
    const std::string program = ResolveProgram(argv[0]);
    // All allocation happens before fork: another thread may hold the heap lock at that moment,
    // and in the child nobody would release it.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = MergedEnvironment(extra_env);
    std::vector<char*> c_args = CStrings(args);
    std::vector<char*> c_env = CStrings(env);

    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0)
        ExecChild(program.c_str(), c_args.data(), c_env.data(), fds);
    return pid;
}

// Exit code 3 gives 3, and death by SIGKILL (9) gives 137. A program that itself exits with 137
// cannot be told apart from a killed one.
int DecodeStatus(int wait_status)
{
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status))
        return 128 + WTERMSIG(wait_status);
    return -1;
}

void MakePipe(int fds[2])
{
    // Setting the flag in the same call leaves no moment in which a fork and exec on another
    // thread could inherit the ends.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
}

// Rounds down, so 0.9 ms left counts as 0. Negative values are raised to 0 because poll takes a
// negative time-out as waiting without end.
int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The pid must be a child not yet reaped. Its pidfd becomes readable when it ends, which lets poll
// wait for the end with a time limit that waitpid lacks.
std::optional<int> AwaitExit(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    // By the system call: glibc's <sys/pidfd.h> of this release declares it without C linkage.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        throw std::system_error(errno, std::generic_category(), "pidfd_open");
    int r = 0;
    do {
        // The time left is computed anew each round, so interrupting signals cannot stretch the
        // wait.
        pollfd ended{pidfd, POLLIN, 0};
        r = ::poll(&ended, 1, RemainingMs(deadline));
    } while (r < 0 && errno == EINTR);
    // Saved because close may change errno before the check below.
    const int poll_error = errno;
    ::close(pidfd);
    if (r < 0)
        throw std::system_error(poll_error, std::generic_category(), "poll on a pidfd");
    if (r == 0)
        return std::nullopt;
    // The child has already ended here, so waitpid only collects the status.
    int ws = 0;
    while (::waitpid(pid, &ws, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    return ws;
}

// A child that ended before the signal came keeps its real status, so the result need not show
// SIGKILL.
int KillAndReap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int ws = 0;
    while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    return ws;
}

}  // namespace detail

namespace {

int OpenOutput(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "open " + file.string());
    return fd;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, std::vector<std::string> extra_env,
                           std::filesystem::path stdout_file, std::filesystem::path stderr_file)
{
    // A stream with an empty path gets no mapping, so the child shares that stream with the
    // parent.
    detail::FdMap fds;
    if (!stdout_file.empty())
        fds.emplace_back(STDOUT_FILENO, OpenOutput(stdout_file));
    if (!stderr_file.empty())
        fds.emplace_back(STDERR_FILENO, OpenOutput(stderr_file));
    // The child has its own copies after fork, so the parent closes these descriptors whether
    // Spawn succeeds or throws.
    try {
        pid_ = detail::Spawn(argv, extra_env, fds);
    } catch (...) {
        for (const auto& [target, fd] : fds)
            ::close(fd);
        throw;
    }
    for (const auto& [target, fd] : fds)
        ::close(fd);
}

ChildProcess::~ChildProcess()
{
    // Nothing to do once the status is known: the child is reaped and its pid may be in use again.
    if (pid_ <= 0 || status_)
        return;
    detail::KillAndReap(pid_);
}

bool ChildProcess::Running()
{
    if (status_)
        return false;
    int ws = 0;
    // With WNOHANG, 0 means still running. The child's pid means it has just been reaped, so its
    // status must be stored now, as it cannot be fetched twice.
    const pid_t r = ::waitpid(pid_, &ws, WNOHANG);
    if (r == pid_) {
        status_ = detail::DecodeStatus(ws);
        return false;
    }
    return r == 0;
}

void ChildProcess::Signal(int signal_number)
{
    // Only a child not yet reaped: a reaped pid may belong to someone else now.
    if (!status_)
        ::kill(pid_, signal_number);
}

// May be called again after a time-out: status_ is then still empty and the child runs on. A child
// that has already ended is collected by Running without a pidfd.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    if (!Running())
        return status_;
    if (const auto ws = detail::AwaitExit(pid_, std::chrono::steady_clock::now() + timeout))
        status_ = detail::DecodeStatus(*ws);
    return status_;
}

namespace {

// Blocks SIGPIPE on this thread while writing to a child that may have
// ended, and swallows a SIGPIPE raised meanwhile.
class SigpipeGuard {
public:
    SigpipeGuard()
    {
        sigset_t pending;
        sigemptyset(&set_);
        sigaddset(&set_, SIGPIPE);
        sigpending(&pending);
        // Remembers a SIGPIPE that was pending before, so that the destructor does not swallow one
        // that this guard did not cause.
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~SigpipeGuard()
    {
        sigset_t pending;
        sigpending(&pending);
        // Must come before the old mask returns: once unblocked, the pending signal would be
        // delivered and by default end the process. The zero time-out takes it without waiting.
        if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec zero{0, 0};
            sigtimedwait(&set_, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t set_;
    sigset_t old_;
    bool was_pending_ = false;
};

// Holds both ends of the three pipes, with -1 for an end that is not open. The destructor closes
// what is left, also when a later MakePipe or Spawn throws.
struct RunPipes {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    ~RunPipes()
    {
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd >= 0)
                ::close(fd);
    }
    static void Close(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        // The -1 prevents a second close of a number that may have been reused, and makes poll
        // skip the entry.
        fd = -1;
    }
};

// Reads what is available; false at end of file or error.
bool Drain(int fd, std::string& into)
{
    char buf[4096];
    // Reads until the pipe is empty, which needs a non-blocking descriptor; on a blocking one the
    // last read would hang.
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EINTR))
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

// Serves all three pipes from one poll, since a child blocked on a full output pipe would stop
// reading its input. It ends when both outputs are closed or the deadline passes, so a grandchild
// that keeps an output open holds it until the deadline.
void PumpChild(RunPipes& p, const std::string& stdin_text, RunResult& result,
               std::chrono::steady_clock::time_point deadline)
{
    size_t written = 0;
    // With no input the write end closes at once, so that a child reading stdin sees end of file.
    if (stdin_text.empty())
        RunPipes::Close(p.in[1]);
    while (p.out[0] >= 0 || p.err[0] >= 0) {
        pollfd pfd[3] = {{p.out[0], POLLIN, 0}, {p.err[0], POLLIN, 0}, {p.in[1], POLLOUT, 0}};
        const int left = detail::RemainingMs(deadline);
        if (left == 0)
            return;
        if (::poll(pfd, 3, left) < 0 && errno != EINTR)
            return;
        if (pfd[0].revents && !Drain(p.out[0], result.out))
            RunPipes::Close(p.out[0]);
        if (pfd[1].revents && !Drain(p.err[0], result.err))
            RunPipes::Close(p.err[0]);
        // Also set when the child has closed its stdin; the write then fails with EPIPE and the
        // end is closed. SigpipeGuard in Run keeps that from raising a deadly signal.
        if (pfd[2].revents) {
            const ssize_t n = ::write(p.in[1], stdin_text.data() + written, stdin_text.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == stdin_text.size())
                RunPipes::Close(p.in[1]);
        }
    }
}

}  // namespace

RunResult Run(std::vector<std::string> argv, std::vector<std::string> extra_env, const std::string& stdin_text,
              std::chrono::milliseconds timeout)
{
    SigpipeGuard sigpipe;
    RunPipes p;
    detail::MakePipe(p.in);
    detail::MakePipe(p.out);
    detail::MakePipe(p.err);
    const pid_t pid = detail::Spawn(argv, extra_env,
                                    {{STDIN_FILENO, p.in[0]}, {STDOUT_FILENO, p.out[1]}, {STDERR_FILENO, p.err[1]}});
    // The parent must give up the child's ends: while it held a write end, Drain would never see
    // end of file.
    RunPipes::Close(p.in[0]);
    RunPipes::Close(p.out[1]);
    RunPipes::Close(p.err[1]);
    // The two ends of a pipe have separate status flags, so the child's ends stay blocking.
    for (int fd : {p.in[1], p.out[0], p.err[0]})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    PumpChild(p, stdin_text, result, deadline);

    // Even with the deadline passed, AwaitExit still looks once, so a child that has just ended
    // reports its own status. Otherwise it is killed, which normally gives 137.
    const auto ws = detail::AwaitExit(pid, deadline);
    result.status = detail::DecodeStatus(ws ? *ws : detail::KillAndReap(pid));
    return result;
}

int AsUnprivilegedChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0) {
        // The group goes first, because after setuid the process may no longer change it. A parent
        // that is not root runs the body under its own user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // 200 stands for death by a signal and 100 for a failed change of user, so a body should not
    // return these itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

std::size_t OpenDescriptors(pid_t pid)
{
    // A folder that cannot be read, such as that of an ended process, gives 0 instead of throwing.
    // For the calling process the count includes the descriptor used for the listing.
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error))
        ++count;
    return count;
}

bool LimitDescriptors(pid_t pid, std::size_t limit)
{
    rlimit now{};
    // Read first so that the hard limit is passed back unchanged. A lower soft limit closes
    // nothing already open; it only makes new descriptors fail.
    if (::prlimit(pid, RLIMIT_NOFILE, nullptr, &now) != 0)
        return false;
    now.rlim_cur = static_cast<rlim_t>(limit);
    return ::prlimit(pid, RLIMIT_NOFILE, &now, nullptr) == 0;
}

}  // namespace testsupport
