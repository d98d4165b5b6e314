/*
 * Turns the outcome of a benchmark body into an exit status. RunBenchmark installs the handlers
 * before the body starts; a signal then sets a flag, and StopIfInterrupted, called from the body,
 * throws so that its destructors run.
 */
#include "run_guard.h"

#include <signal.h>

#include <atomic>
#include <cstdio>

namespace bench {

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnSignal(int)
{
    g_interrupted.store(true);
}

void CatchInterrupts()
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

void Require(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error(what);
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

int RunBenchmark(const char* program, const std::function<void()>& body)
{
    CatchInterrupts();
    // Interrupted is itself a std::exception, so its handler has to come first; otherwise an
    // interrupt would return 1.
    try {
        body();
        return 0;
    } catch (const Interrupted&) {
        std::fprintf(stderr, "%s: interrupted\n", program);
        return 130;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", program, failure.what());
        return 1;
    }
}

}  // namespace bench
