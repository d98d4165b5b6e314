#pragma once
// One serial device opened for the line: termios, 8N1, raw, exclusive.
//
// The receive thread reads and the sender thread writes at the same time;
// any thread may Close. Every system call on the descriptor is made under
// the port lock and after a check that the port is still open, so a closed
// descriptor number that the system hands out again is never touched. Waits
// (poll) happen outside the lock and also watch a cancel event that Close
// signals, so Close wakes every waiting reader and writer at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "uartgate/line_transport.h"

namespace uartgate {

// A serial device as the port list shows it.
struct CSerialPortInfo {
    std::string device;  // the path that is opened ("/dev/ttyUSB0")
    std::string name;    // the path shown: its /dev/serial/by-id name where it has one
    bool extra = false;  // from the "ExtraPorts" setting
};

// Where the port list is looked for; tests point these at a tree of their own.
struct SerialPortRoots {
    std::filesystem::path sys_class_tty = "/sys/class/tty";
    std::filesystem::path dev = "/dev";
    std::filesystem::path by_id = "/dev/serial/by-id";
};

// The serial devices of the machine: every tty with a device behind it in
// sysfs, except ttyS* ports whose UART type is unknown (the 8250 driver
// creates them whether hardware exists or not); in natural order of their
// names (ttyACM0, ttyS0, ttyS1, ttyS10, ttyUSB0 ...).
std::vector<CSerialPortInfo> FindSerialPorts(const SerialPortRoots& roots = {});

// The readers behind FindSerialPorts: a sysfs attribute's number (blanks,
// then digits, as the kernel writes it; nothing for anything else), and
// the names of ttys in natural order (ttyS1 before ttyS10; a name without a
// number before the numbered ones of its stem).
std::optional<long> ParseSysfsNumber(std::string_view text);
void SortPortNames(std::vector<std::string>& names);

// Whether a kernel uevent ("add@/devices/...\0ACTION=add\0SUBSYSTEM=tty\0...",
// as read from the netlink socket, of any bytes) adds or removes a tty.
bool IsTtyChange(std::string_view event);

// The baud rates that Open takes, lowest first.
std::vector<std::uint32_t> SupportedBaudRates();

class CSerialPort final : public CLineTransport {
public:
    enum class Step { Open, Settings };
    // Why Open failed: the step and the errno value.
    struct Failure {
        Step step = Step::Open;
        int error = 0;
    };

    // Opens the device O_RDWR|O_NOCTTY, takes it exclusively (TIOCEXCL, and
    // flock(LOCK_EX|LOCK_NB) for programs that use the usual serial lock:
    // a device that another holds fails with EBUSY), sets
    // it raw at 8N1 with the given baud rate and no flow control, clears DTR,
    // sets RTS (drivers without modem lines, such as ptys, are accepted), asks
    // for low latency where the driver has it, and discards both directions.
    static std::shared_ptr<CSerialPort> Open(const std::string& device, std::uint32_t baud_rate,
                                             Failure& failure);

    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Waits for bytes and reads at most buffer.size() of them. HungUp when
    // the device went away or hung up (read gives 0, EIO, POLLHUP), Cancelled
    // once the port is closed.
    ReadResult Read(std::span<std::uint8_t> buffer, std::size_t& count) override;

    // Writes all bytes, waiting for room as long as needed; false on an
    // error, a hang-up, or when the port is closed meanwhile.
    bool Write(std::span<const std::uint8_t> bytes) override;

    // Waits until the driver has sent what was written (bounded by the time
    // that count bytes take at the port's rate, plus a margin). Drivers that
    // cannot tell return at once.
    void WaitSent(std::size_t count) override;

    // Waits for the time; false when the port was closed meanwhile.
    bool Pause(std::chrono::milliseconds time) override;

    // Clears RTS and DTR, gives up exclusive use, closes the device and wakes
    // every waiter. Idempotent.
    void Close() override;
    bool IsOpen() const override;

private:
    CSerialPort(int fd, int cancel_fd, std::uint32_t baud_rate);
    // Waits for events on the device or the cancel event; false when cancelled.
    bool WaitFor(short events, int timeout_ms, short& revents) const;

    mutable std::mutex lock_;  // the port lock: guards fd_; innermost of all locks
    int fd_;
    const int cancel_fd_;      // eventfd, readable once Close ran; lives as long as the object
    const std::uint32_t baud_rate_;
};

}  // namespace uartgate
