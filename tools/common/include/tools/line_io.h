#pragma once
// The line as the command-line tools hold it: a new pseudo-terminal (or a
// device they were given), set raw, written to in whole, and its path
// handed on in a file for the programs that wait for it.

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vlktools {

// Raw bytes both ways, the receiver on, modem lines ignored; the speed
// too when one is given.
void SetRaw(int fd, std::optional<speed_t> speed = std::nullopt);

// Writes every byte to a non-blocking descriptor, waiting at most `wait`
// each time for room; false on an error or when nobody takes the bytes.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait);

// A new pseudo-terminal. Its slave end is kept open here, raw, so that the
// program on the other side may close and reopen it (and never sees an
// echo); `path` is what that program opens.
struct PseudoTerminal {
    int master = -1;
    int kept_slave = -1;
    std::string path;
};
// False with the reason in error.
bool OpenPseudoTerminal(PseudoTerminal& pty, std::string& error);

// How often a program that keeps a slave open looks for a stale
// exclusive-use flag (ClearStaleExclusiveUse).
inline constexpr std::chrono::milliseconds kStaleExclusiveCheck{200};

// The terminal's exclusive-use flag (TIOCEXCL) outlives the program that
// set it as long as any other descriptor keeps the terminal open, as the
// kept slave does: a line server killed while holding the line would lock
// every later opener but root out. A holder keeps the terminal's flock
// while it uses the line, so a set flag whose lock nobody holds is stale:
// this clears it. True when it did.
bool ClearStaleExclusiveUse(int kept_slave);

// Writes the path and a line break into file, through a temporary file
// and a rename, so that a reader sees all of it or nothing.
bool WritePathFile(const std::string& file, const std::string& path);

}  // namespace vlktools
