#pragma once
// Between the uartgate program and its window, which lives in the window
// part (libUartgateWindow.so, ui/window_part.h): what the program asks of
// the window, what the window tells the program, and the part's table that
// makes it. Plain C++, so that the program links no Qt Widgets.
//
// GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace uartgate {

class CSerialCore;

inline constexpr char kWindowPartFile[] = "libUartgateWindow.so";

class CSerialView {
public:
    virtual ~CSerialView() = default;

    // At start: shown, or (started by activation) following the line:
    // shown while no port is connected, hidden once one is.
    virtual void ShowAtStart(bool follow_line) = 0;
    // ZEKCloseApp: closes the port and ends, without a question.
    virtual void CloseApp() = 0;
    // ZEKHideApp; only a window that shows is hidden.
    virtual void HideIntoTray() = 0;
    // Raise: restored and in front.
    virtual void ShowInFront() = 0;
    // The core's port list was built anew.
    virtual void FillPorts() = 0;
};

struct CSerialViewEvents {
    // Opens the line away from the GUI thread and calls done on it when
    // the open has ended (CSerialProgram::OpenLine).
    std::function<void(std::uint16_t baud_rate, std::uint16_t port_index,
                       std::function<void(bool opened, const std::string& error)> done)>
        open_line;
    std::function<void()> ended;  // the window ended: the program ends
};

struct CSerialWindowTable {
    std::unique_ptr<CSerialView> (*make_window)(CSerialCore& core, CSerialViewEvents events);
};

}  // namespace uartgate
