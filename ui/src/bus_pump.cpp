/*
 * Drives an sdbus connection from Qt's event loop. Socket notifiers on the connection's descriptor
 * and a single-shot timer lead to Pump, which works off what is pending; Rearm then asks the
 * connection what to wait for next. A failure of the bus ends the application's event loop with
 * code 1.
 */
#include "ui/bus_pump.h"

#include <sdbus-c++/IConnection.h>

#include <QCoreApplication>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace vlk {

CBusPump::CBusPump(sdbus::IConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection)
{
    const int fd = connection_.getEventLoopPollData().fd;
    read_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    write_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    // An idle socket can be written most of the time, so this notifier would keep firing; Rearm
    // turns it on only while output waits.
    write_->setEnabled(false);
    timer_.setSingleShot(true);
    connect(read_.get(), &QSocketNotifier::activated, this, &CBusPump::Pump);
    connect(write_.get(), &QSocketNotifier::activated, this, &CBusPump::Pump);
    connect(&timer_, &QTimer::timeout, this, &CBusPump::Pump);
    // Messages may already be queued from before the loop started.
    QTimer::singleShot(0, this, &CBusPump::Pump);
}

void CBusPump::Pump()
{
    try {
        while (connection_.processPendingRequest()) {
        }
        // Asked after the queue is empty, since processing changes the events and the time-out
        // that the connection wants.
        Rearm();
    } catch (const std::exception&) {
        // The bus went away: nothing can reach this program any more.
        read_->setEnabled(false);
        write_->setEnabled(false);
        timer_.stop();
        QCoreApplication::exit(1);
    }
}

void CBusPump::Rearm()
{
    const auto data = connection_.getEventLoopPollData();
    write_->setEnabled((data.events & POLLOUT) != 0);
    if (data.timeout_usec == std::numeric_limits<std::uint64_t>::max()) {
        timer_.stop();
        return;
    }
    // The library's time-out is absolute on the monotonic clock.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    const auto due = static_cast<std::int64_t>(data.timeout_usec);
    // Rounded up to whole milliseconds so that the timer does not fire early: 1500 us left give 2
    // ms. A time already past gives 0.
    const auto wait_ms = due > now ? (due - now + 999) / 1000 : 0;
    timer_.start(static_cast<int>(std::min<std::int64_t>(wait_ms, std::numeric_limits<int>::max())));
}

}  // namespace vlk
