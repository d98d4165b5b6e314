/*
 * Carries a termination signal into the Qt event loop: the handler writes to one end of a socket
 * pair, and the notifier on the other runs OnSignal, which quits. The pair is file-wide, so only
 * one CSignalQuit may exist at a time.
 */
#include "signal_quit.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

namespace uartgate {

namespace {

int g_signal_fds[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = write(g_signal_fds[0], &byte, 1);
}

}  // namespace

CSignalQuit::CSignalQuit(QObject* parent) : QObject(parent)
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signal_fds) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGTERM, &action, nullptr) != 0 || sigaction(SIGINT, &action, nullptr) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(g_signal_fds[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &CSignalQuit::OnSignal);
}

CSignalQuit::~CSignalQuit()
{
    // The handlers go first, so that no later signal writes to a closed or reused descriptor.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    notifier_.reset();
    for (int& fd : g_signal_fds) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

void CSignalQuit::OnSignal()
{
    char bytes[16];
    // Read until the non-blocking socket is empty; leftover bytes would fire the notifier again.
    while (read(g_signal_fds[1], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

}  // namespace uartgate
