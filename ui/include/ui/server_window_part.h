#pragma once
// What the window parts of the two servers share in their entries: the
// QApplication, and the box of a start that failed.

#include <QCoreApplication>

#include <cstdint>
#include <string>

#include "ui/window_part.h"

namespace vlk {

// A QApplication that a hidden window does not end (the program's end does).
QCoreApplication* MakeServerApplication(int& argc, char** argv);

// The failure as a critical message, answered before the event loop runs.
void ShowStartFailure(std::uint32_t text_id, const std::string& caption, const std::string& text);

// The entry of program's window part, windows its table.
constexpr VlkWindowPartEntry ServerWindowPartEntry(const char* program, const void* windows)
{
    return {kWindowPartAbi, program, MakeServerApplication, ShowStartFailure, windows};
}

}  // namespace vlk
