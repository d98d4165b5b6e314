#pragma once
// Between the framehub program and its windows, which live in the window
// part (libFramehubWindow.so, ui/window_part.h): what the program asks of
// the windows, what the windows tell the program, and the part's table
// that makes them. Plain C++, so that the program links no Qt Widgets.
//
// GUI thread only.

#include <functional>
#include <memory>
#include <string>

namespace framehub {

class CHubCore;

inline constexpr char kWindowPartFile[] = "libFramehubWindow.so";

class CHubView {
public:
    virtual ~CHubView() = default;

    // At start: shown, and gone at once (into the tray, or minimised
    // without one) when asked.
    virtual void ShowAtStart(bool hide_at_once) = 0;
    // The counts, and the tree of "Info & mapping" while it is open.
    virtual void Refresh() = 0;
    // "Hide", and the wish of the hub core; only a window that shows is hidden.
    virtual void HideIntoTray() = 0;
    // Raise: restored, in front, with the counts of now.
    virtual void ShowInFront() = 0;
    // "Info & mapping" is open: an activated hub stays meanwhile.
    virtual bool InfoOpen() const = 0;
    // A message of the hub core, over the window while it shows.
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
};

struct CHubViewEvents {
    std::function<void()> ended;        // the main window ended: the program ends
    std::function<void()> info_closed;  // "Info & mapping" closed
};

struct CHubWindowTable {
    std::unique_ptr<CHubView> (*make_window)(CHubCore& core, CHubViewEvents events);
};

}  // namespace framehub
