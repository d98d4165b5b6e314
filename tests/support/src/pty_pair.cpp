// A pseudo-terminal pair in raw mode: the master plays the relay's end.
#include "testsupport/testsupport.h"

#include "spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace testsupport {
namespace {

// Provides a pseudo-terminal whose master end is read and written under time limits. The
// constructor opens both ends, makes the slave raw and the master non-blocking; the transfer
// methods then alternate between poll and a read or write that returns at once. Reads return what
// arrived in time, possibly less than asked, so callers compare the size. Errors in the setup
// throw with the current errno, which therefore has to survive any clean-up before the throw.
[[noreturn]] void Fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Waits for input on fd until the deadline; false on time-out, hang-up without data or error.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, detail::RemainingMs(deadline));
        // A hang-up alone also makes poll return, but without POLLIN there is nothing to read.
        if (r > 0)
            return (pfd.revents & POLLIN) != 0;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

// Appends what can be read now, up to max bytes in total; false when nothing could be read.
bool ReadSome(int fd, std::vector<unsigned char>& into, std::size_t max)
{
    unsigned char buf[4096];
    // Callers make sure that into is shorter than max: at equal size the read would ask for 0
    // bytes, and beyond it the subtraction would wrap.
    const std::size_t want = std::min(sizeof buf, max - into.size());
    ssize_t n;
    do {
        n = ::read(fd, buf, want);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    into.insert(into.end(), buf, buf + n);
    return true;
}

}  // namespace

PtyPair::PtyPair()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        Fail("posix_openpt");
    char name[128];
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        Fail("pty setup");
    }
    slave_path_ = name;
    // Holding the slave open here keeps the master from reporting a hang-up when another process
    // closes its own slave descriptor. O_NOCTTY keeps it from becoming the controlling terminal.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave_ < 0 || ::tcgetattr(slave_, &tio) != 0) {
        const int saved = errno;
        ::close(master_);
        if (slave_ >= 0)
            ::close(slave_);
        errno = saved;
        Fail("open pty slave");
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair()
{
    CloseSlave();
    CloseMaster();
}

void PtyPair::CloseSlave()
{
    if (slave_ >= 0)
        ::close(slave_);
    // Marks the end as closed, so that the destructor can follow an earlier explicit call.
    slave_ = -1;
}

void PtyPair::CloseMaster()
{
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

std::vector<unsigned char> PtyPair::ReadMaster(std::size_t max, std::chrono::milliseconds timeout)
{
    std::vector<unsigned char> got;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (master_ < 0 || max == 0 || !WaitReadable(master_, deadline))
        return got;
    // After the first bytes, take what follows closely, never past the deadline.
    while (got.size() < max && ReadSome(master_, got, max)) {
        // The 20 ms start again after each read. With max 100, 10 bytes followed by silence return
        // about 20 ms later as 10 bytes.
        const auto settle = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
        if (got.size() < max && !WaitReadable(master_, settle))
            break;
    }
    return got;
}

std::vector<unsigned char> PtyPair::ReadMasterExactly(std::size_t count, std::chrono::milliseconds timeout)
{
    std::vector<unsigned char> got;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // One deadline covers all rounds, and ReadSome is capped at count, so later bytes stay in the
    // terminal for the next read.
    while (master_ >= 0 && got.size() < count && WaitReadable(master_, deadline)) {
        if (!ReadSome(master_, got, count))
            break;
    }
    return got;
}

bool PtyPair::WriteMaster(const std::vector<unsigned char>& bytes)
{
    std::size_t done = 0;
    // A fixed limit, so a slave that nobody reads ends the call with false instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (master_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // The terminal's buffer is full or a signal came in between: wait for room, then go on
        // from done.
        pollfd pfd{master_, POLLOUT, 0};
        if (detail::RemainingMs(deadline) == 0)
            return false;
        if (::poll(&pfd, 1, detail::RemainingMs(deadline)) < 0 && errno != EINTR)
            return false;
    }
    // Empty input succeeds only while the master is open.
    return master_ >= 0 && done == bytes.size();
}

}  // namespace testsupport
