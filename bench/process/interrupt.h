#pragma once
// SIGINT and SIGTERM end a benchmark between two measurements, so that every
// process it started is stopped by its pid on the way out.

#include <stdexcept>

namespace bench {

struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

// Installs the handlers (once, at the start of main).
void CatchInterrupts();
bool InterruptRequested();
// Throws Interrupted when a signal came.
void StopIfInterrupted();

}  // namespace bench
