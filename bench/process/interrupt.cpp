/*
 * Turns SIGINT and SIGTERM into a flag that the handler merely sets; StopIfInterrupted reads it
 * and throws from ordinary code, since an exception must not leave a signal handler.
 */
#include "interrupt.h"

#include <signal.h>

#include <atomic>

namespace bench {

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnSignal(int)
{
    g_interrupted.store(true);
}

}  // namespace

void CatchInterrupts()
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested()
{
    return g_interrupted.load();
}

void StopIfInterrupted()
{
    if (InterruptRequested())
        throw Interrupted();
}

}  // namespace bench
