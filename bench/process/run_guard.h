#pragma once
// How a process benchmark runs: a failed step throws, SIGINT and SIGTERM end
// it between two measurements, and either way every process it started is
// stopped by its pid on the way out (the destructors run) before it exits
// with 1 (failed) or 130 (interrupted).

#include <functional>
#include <stdexcept>
#include <string>

namespace bench {

struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

// Throws std::runtime_error(what) unless the condition holds.
void Require(bool condition, const std::string& what);

bool InterruptRequested();
// Throws Interrupted when a signal came.
void StopIfInterrupted();

// Catches the signals, runs the body and gives the exit status: 0 when it
// returned, 1 when it threw (the reason goes to stderr), 130 when interrupted.
int RunBenchmark(const char* program, const std::function<void()>& body);

}  // namespace bench
