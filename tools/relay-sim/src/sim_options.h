#pragma once
// The command line of relay-sim.

#include <termios.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "relay_simulator.h"

namespace relaysim {

struct SimOptions {
    std::string device;      // empty: create a pseudo-terminal pair
    std::string path_file;   // where the line's path is written as well
    std::string store;       // PC parameter file that keeps the block
    std::string control;     // FIFO of control commands
    std::string report;      // where each request's pause and line speed are written
    std::string requests;    // where the procedure number of each request is written
    int program = 24;        // 21 or 24
    int hardware = -1;       // -1: the default of the program
    std::optional<std::string> label;
    std::uint16_t version = 1;
    std::optional<std::array<std::uint8_t, 16>> block;
    std::optional<std::array<std::uint8_t, 10>> trip;
    std::size_t hangup_after = 0;  // 0: never
    std::uint32_t baud = 0;        // the line's speed; 0: none given
    FaultModes faults;
};

// Parses argv (--help and --version are the caller's, before this); false
// with a reason in error.
bool ParseOptions(int argc, char** argv, SimOptions& options, std::string& error);

extern const char* const kUsage;

// The termios speed of a baud rate that --baud takes; nothing for others.
std::optional<speed_t> LineSpeed(std::uint32_t baud);

// The baud rate of a termios speed that --baud takes; 0 for others.
std::uint32_t BaudOfSpeed(speed_t speed);

// The device-information label that gives a Callwire8 client this hardware
// type; empty when no label does.
std::string LabelForHardware(int hardware);

}  // namespace relaysim
