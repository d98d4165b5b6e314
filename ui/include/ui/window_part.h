#pragma once
// The window part of a server program: a small shared library beside the
// program (in a build tree) or in ../lib/vlk (installed) that holds the
// program's windows and everything of Qt Widgets, so that a server which
// shows no window never loads Widgets, Gui or fonts. The part is loaded at
// start only where a window can show (WindowsCanShow); it makes the
// QApplication, the windows, and the message boxes of a failed start.
// Without it the program runs on a QCoreApplication and serves the bus
// all the same.
//
// The library exports one symbol, kWindowPartSymbol, a function that
// gives its VlkWindowPartEntry. The entry names its program and the
// interface's version, so that a part of another program or of another
// build is refused with a reason rather than called.

#include <QCoreApplication>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vlk {

class DynamicLibrary;

inline constexpr std::uint32_t kWindowPartAbi = 1;
inline constexpr char kWindowPartSymbol[] = "vlk_window_part";

struct VlkWindowPartEntry {
    std::uint32_t abi;    // kWindowPartAbi of the build that made it
    const char* program;  // the program whose windows these are
    // The application object (a QApplication); argc lives as long as it.
    QCoreApplication* (*make_application)(int& argc, char** argv);
    // A message box of a start that failed, answered before the event loop runs.
    void (*show_failure)(std::uint32_t text_id, const std::string& caption, const std::string& text);
    const void* windows;  // the program's own table: what makes its windows
};

using WindowPartFunction = const VlkWindowPartEntry* (*)();

// A display to show windows on (DISPLAY or WAYLAND_DISPLAY), or a platform
// named in QT_QPA_PLATFORM (the tests' offscreen one too).
bool WindowsCanShow();

class CWindowPart {
public:
    // Loads file from the program's own install: beside the program, else
    // in ../lib/vlk from its folder; never through a search path. Null
    // when it is missing, cannot be loaded or is not program's; the reason
    // in *error.
    static std::unique_ptr<CWindowPart> Load(const std::string& file, const std::string& program,
                                             std::string* error);
    // A part linked into the caller (the window tests).
    static std::unique_ptr<CWindowPart> Linked(const VlkWindowPartEntry& entry);
    ~CWindowPart();

    std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) const;
    void ShowFailure(std::uint32_t text_id, const std::string& caption, const std::string& text) const;

    template <typename Table>
    const Table& Windows() const
    {
        return *static_cast<const Table*>(entry_.windows);
    }

private:
    CWindowPart(std::unique_ptr<DynamicLibrary> library, const VlkWindowPartEntry& entry);

    std::unique_ptr<DynamicLibrary> library_;  // null for a linked part
    const VlkWindowPartEntry& entry_;          // lives in the library
};

// The part where a window can show, else null; a part that cannot be
// loaded is said on stderr (the journal of an activated server).
std::unique_ptr<CWindowPart> LoadWindowPartWhereShown(const std::string& file, const std::string& program);

// Where Load looks for file: beside the program, then in ../lib/vlk.
std::filesystem::path WindowPartPath(const std::string& file);

}  // namespace vlk
