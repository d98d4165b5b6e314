/*
 * Turns SIGTERM and SIGINT into an exit from the Qt event loop. The handler only writes a byte to
 * a pipe; a notifier on the read end wakes the loop, which then exits outside signal context.
 */
#include "ui/quit_on_signal.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace vlk {

namespace {

int g_signal_pipe = -1;

void OnSignal(int)
{
    // write may be called from a signal handler; Qt functions may not.
    const char byte = 1;
    [[maybe_unused]] const auto written = write(g_signal_pipe, &byte, 1);
}

}  // namespace

CQuitOnSignal::CQuitOnSignal(QObject* parent) : QObject(parent)
{
    // Non-blocking, so that a full pipe cannot stall the handler.
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_signal_pipe = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    // exit, not quit: a signal ends the program without asking its windows.
    connect(notifier_.get(), &QSocketNotifier::activated, this, [] { QCoreApplication::exit(0); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

CQuitOnSignal::~CQuitOnSignal()
{
    if (pipe_[0] < 0)
        return;
    // The default actions return before the pipe closes, so no later signal writes to a closed
    // descriptor.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    notifier_.reset();
    g_signal_pipe = -1;
    close(pipe_[0]);
    close(pipe_[1]);
}

}  // namespace vlk
