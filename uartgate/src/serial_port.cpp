#include "uartgate/serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

namespace uartgate {

namespace {

namespace fs = std::filesystem;

struct BaudEntry {
    std::uint32_t rate;
    speed_t speed;
};
constexpr BaudEntry kBaudRates[] = {
    {50, B50},     {75, B75},     {110, B110},   {134, B134},   {150, B150},     {200, B200},
    {300, B300},   {600, B600},   {1200, B1200}, {1800, B1800}, {2400, B2400},   {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

// Exact match only: 9601 fails and leaves speed unset.
bool SpeedFor(std::uint32_t rate, speed_t& speed)
{
    for (const auto& entry : kBaudRates) {
        if (entry.rate == rate) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

// Raw 8N1 without any flow control; only what the line needs is changed.
bool ApplyLineSettings(int fd, std::uint32_t baud_rate)
{
    speed_t speed;
    termios tio{};
    if (!SpeedFor(baud_rate, speed)) {
        errno = EINVAL;
        return false;
    }
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL keeps a missing carrier signal from hanging up the line.
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    // One received byte is enough to make the descriptor readable.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    return cfsetispeed(&tio, speed) == 0 && cfsetospeed(&tio, speed) == 0 && tcsetattr(fd, TCSANOW, &tio) == 0;
}

// ptys and some adapters have no modem control lines; that is not a fault.
bool HasNoModemLines(int error)
{
    return error == ENOTTY || error == EINVAL;
}

bool SetModemLine(int fd, int line, bool on)
{
    const int bits = line;
    if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0)
        return true;
    return HasNoModemLines(errno);
}

// Best effort: a driver without these settings keeps its own timing, and the open goes on. The
// flags are read first so that the others stay as they are.
void RequestLowLatency(int fd)
{
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &serial);
}

// "ttyUSB10" -> ("ttyUSB", 10); names without a number sort before numbered ones.
std::pair<std::string, long> SplitName(const std::string& name)
{
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    // from_chars leaves this at -1 when there are no digits or the number overflows. Compared as
    // pairs, ttyUSB2 comes before ttyUSB10, which plain text order would reverse.
    long number = -1;
    std::from_chars(name.data() + digits, name.data() + name.size(), number);
    return {name.substr(0, digits), number};
}

// A sysfs attribute's number, read without waiting and without end.
std::optional<long> ReadNumber(const fs::path& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[32];
    const ssize_t n = read(fd, text, sizeof text);
    close(fd);
    return n > 0 ? ParseSysfsNumber(std::string_view(text, static_cast<std::size_t>(n))) : std::nullopt;
}

// The 8250 driver registers ttyS ports that have no hardware behind them;
// their UART type is unknown (0).
bool IsPhantomUart(const fs::path& sys_entry, const fs::path& device)
{
    // The type file in sysfs answers without opening the device.
    if (const auto type = ReadNumber(sys_entry / "type"))
        return *type == PORT_UNKNOWN;
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // No permission or a busy device still means that something is there, so the port is listed;
    // other errors count as phantom.
    if (fd < 0)
        return errno != EACCES && errno != EPERM && errno != EBUSY;
    serial_struct serial{};
    const bool unknown = ioctl(fd, TIOCGSERIAL, &serial) == 0 && serial.type == PORT_UNKNOWN;
    close(fd);
    return unknown;
}

std::map<fs::path, fs::path> ByIdNames(const fs::path& by_id)
{
    // Keyed by the resolved device path; when several links lead to one device, the first one read
    // is kept. A missing directory gives an empty map.
    std::map<fs::path, fs::path> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(by_id, ec)) {
        // A link whose target is gone sets ec and is skipped.
        const fs::path target = fs::canonical(entry.path(), ec);
        if (!ec)
            names.emplace(target, entry.path());
    }
    return names;
}

}  // namespace

std::optional<long> ParseSysfsNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n'))
        ++at;
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + at)
        return std::nullopt;
    return value;
}

void SortPortNames(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return SplitName(a) < SplitName(b); });
}

std::vector<CSerialPortInfo> FindSerialPorts(const SerialPortRoots& roots)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(roots.sys_class_tty, ec)) {
        const std::string name = entry.path().filename().string();
        if (!fs::exists(entry.path() / "device", ec))
            continue;
        if (name.starts_with("ttyS") && IsPhantomUart(entry.path(), roots.dev / name))
            continue;
        found.push_back(name);
    }
    SortPortNames(found);

    const auto by_id = ByIdNames(roots.by_id);
    std::vector<CSerialPortInfo> ports;
    for (const std::string& name : found) {
        const fs::path device = roots.dev / name;
        CSerialPortInfo info{device.string(), device.string()};
        const fs::path canonical = fs::canonical(device, ec);
        if (!ec) {
            if (const auto it = by_id.find(canonical); it != by_id.end())
                info.name = it->second.string();
        }
        ports.push_back(std::move(info));
    }
    return ports;
}

bool IsTtyChange(std::string_view event)
{
    bool tty = false, change = false;
    for (std::size_t at = 0; at < event.size();) {
        const std::string_view field = event.substr(at, event.find('\0', at) - at);
        tty = tty || field == "SUBSYSTEM=tty";
        change = change || field == "ACTION=add" || field == "ACTION=remove";
        at += field.size() + 1;
    }
    return tty && change;
}

std::vector<std::uint32_t> SupportedBaudRates()
{
    std::vector<std::uint32_t> rates;
    for (const auto& entry : kBaudRates)
        rates.push_back(entry.rate);
    return rates;
}

std::shared_ptr<CSerialPort> CSerialPort::Open(const std::string& device, std::uint32_t baud_rate,
                                               Failure& failure)
{
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = {Step::Open, errno};
        return nullptr;
    }
    auto fail = [&](Step step) {
        // errno is stored before close, which could overwrite it.
        failure = {step, errno};
        close(fd);
        return nullptr;
    };
    // Root passes TIOCEXCL; the lock is what other serial programs look at.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            errno = EBUSY;
        return fail(Step::Open);
    }
    // Reached only with the lock held, so a port that another program has locked keeps its
    // settings.
    if (ioctl(fd, TIOCEXCL) != 0 || !ApplyLineSettings(fd, baud_rate) || !SetModemLine(fd, TIOCM_DTR, false) ||
        !SetModemLine(fd, TIOCM_RTS, true))
        return fail(Step::Settings);
    RequestLowLatency(fd);
    // Bytes left from before this open are dropped in both directions.
    tcflush(fd, TCIOFLUSH);
    const int cancel_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (cancel_fd < 0)
        return fail(Step::Open);
    return std::shared_ptr<CSerialPort>(new CSerialPort(fd, cancel_fd, baud_rate));
}

CSerialPort::CSerialPort(int fd, int cancel_fd, std::uint32_t baud_rate)
    : fd_(fd), cancel_fd_(cancel_fd), baud_rate_(baud_rate)
{
}

CSerialPort::~CSerialPort()
{
    // Close writes to cancel_fd_, so that descriptor is closed after it.
    Close();
    close(cancel_fd_);
}

void CSerialPort::Close()
{
    {
        std::lock_guard lock(lock_);
        if (fd_ < 0)
            return;
        SetModemLine(fd_, TIOCM_RTS, false);
        SetModemLine(fd_, TIOCM_DTR, false);
        // Exclusive use outlives the descriptor while another process holds
        // the device open (a simulator's pty), which would refuse our reopen.
        ioctl(fd_, TIOCNXCL);
        close(fd_);
        fd_ = -1;
    }
    // Nothing reads this counter back, so cancel_fd_ stays readable and a wait begun later ends at
    // once too.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(cancel_fd_, &one, sizeof one);
}

bool CSerialPort::IsOpen() const
{
    std::lock_guard lock(lock_);
    return fd_ >= 0;
}

bool CSerialPort::WaitFor(short events, int timeout_ms, short& revents) const
{
    int fd;
    {
        std::lock_guard lock(lock_);
        fd = fd_;
    }
    return fd >= 0 && WaitForEvents(fd, events, cancel_fd_, timeout_ms, revents);
}

CSerialPort::ReadResult CSerialPort::Read(std::span<std::uint8_t> buffer, std::size_t& count)
{
    count = 0;
    for (;;) {
        short revents = 0;
        if (!WaitFor(POLLIN, -1, revents))
            return ReadResult::Cancelled;
        std::lock_guard lock(lock_);
        if (fd_ < 0)
            return ReadResult::Cancelled;
        const ssize_t n = read(fd_, buffer.data(), buffer.size());
        if (n > 0) {
            count = static_cast<std::size_t>(n);
            return ReadResult::Data;
        }
        // The read comes before this test, so bytes still buffered at a hang-up are delivered
        // first. Without a hang-up, EAGAIN or EINTR just waits again.
        if (n == 0 || (errno != EAGAIN && errno != EINTR) || (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return ReadResult::HungUp;
    }
}

bool CSerialPort::Write(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        {
            std::lock_guard lock(lock_);
            if (fd_ < 0)
                return false;
            // The driver may take only part; the rest is tried again, after a wait for room if it
            // took nothing. True at the end means accepted by the driver, not sent.
            const ssize_t n = write(fd_, bytes.data(), bytes.size());
            if (n > 0) {
                bytes = bytes.subspan(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
        }
        short revents = 0;
        if (!WaitFor(POLLOUT, -1, revents) || (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return false;
    }
    return true;
}

void CSerialPort::WaitSent(std::size_t count)
{
    using namespace std::chrono;
    // Ten bit times per byte (8N1), plus a margin for the driver.
    const auto budget = milliseconds(count * 10 * 1000 / std::max<std::uint32_t>(baud_rate_, 1)) + milliseconds(200);
    // At 9600 baud, 100 bytes get 104 + 200 = 304 ms; the deadline ends the wait if the driver's
    // queue never empties.
    const auto deadline = steady_clock::now() + budget;
    while (steady_clock::now() < deadline) {
        int waiting = 0;
        {
            std::lock_guard lock(lock_);
            if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &waiting) != 0 || waiting <= 0)
                return;
        }
        short revents = 0;
        // With no events asked for, this is a 2 ms sleep that Close or a hang-up can cut short.
        if (!WaitFor(0, 2, revents) || (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return;
    }
}

bool CSerialPort::Pause(std::chrono::milliseconds time)
{
    return WaitUnlessCancelled(cancel_fd_, time) && IsOpen();
}

}  // namespace uartgate
