/*
 * Calls changed_ when the system's serial devices change. It listens to the kernel's device events
 * on a netlink socket, or compares the device list every three seconds where that socket cannot be
 * had.
 */
#include "tty_watch.h"

#include <QSocketNotifier>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace uartgate {

namespace {

constexpr unsigned kKernelEvents = 1;  // the multicast group of the kernel's own events
constexpr std::chrono::milliseconds kSettle{1000};
constexpr std::chrono::milliseconds kRescanEvery{3000};

std::vector<std::string> Devices(const SerialPortRoots& roots)
{
    std::vector<std::string> devices;
    for (const CSerialPortInfo& port : FindSerialPorts(roots))
        devices.push_back(port.device);
    return devices;
}

}  // namespace

CTtyWatch::CTtyWatch(SerialPortRoots roots, std::function<void()> changed)
    : roots_(std::move(roots)), changed_(std::move(changed))
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettle);
    connect(&settle_, &QTimer::timeout, this, [this] { changed_(); });

    socket_ = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kKernelEvents;
    if (socket_ >= 0 && bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        notifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &CTtyWatch::ReadEvents);
        return;
    }
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
    // The starting list for Rescan; without it the first pass would report any device already
    // present as a change.
    devices_ = Devices(roots_);
    rescan_.setInterval(kRescanEvery);
    connect(&rescan_, &QTimer::timeout, this, &CTtyWatch::Rescan);
    rescan_.start();
}

CTtyWatch::~CTtyWatch()
{
    // The notifier goes before its descriptor is closed, so that Qt does not watch a closed one.
    delete notifier_;
    if (socket_ >= 0)
        close(socket_);
}

void CTtyWatch::ReadEvents()
{
    char buffer[8192];
    ssize_t n;
    // Reads until nothing is waiting; the socket does not block. Each matching event restarts the
    // one-second timer, so a burst gives one call, a second after its last event.
    while ((n = recv(socket_, buffer, sizeof buffer, 0)) > 0) {
        if (IsTtyChange(std::string_view(buffer, static_cast<std::size_t>(n))))
            settle_.start();
    }
}

void CTtyWatch::Rescan()
{
    auto devices = Devices(roots_);
    if (devices == devices_)
        return;
    devices_ = std::move(devices);
    changed_();
}

}  // namespace uartgate
