/*
 * Wraps the dialog's constructor in a plain function and hands it to the program through a
 * constant table and a static entry, which stay valid while the library is loaded.
 */
#include "serial_window_part.h"

#include "serial_dialog.h"
#include "serial_view.h"
#include "ui/server_window_part.h"

namespace uartgate {

namespace {

std::unique_ptr<CSerialView> MakeWindow(CSerialCore& core, CSerialViewEvents events)
{
    return std::make_unique<CVLK_ZEK_SerialDlg>(core, std::move(events));
}

constexpr CSerialWindowTable kWindows{MakeWindow};

}  // namespace

const vlk::VlkWindowPartEntry& SerialWindowPart()
{
    static constexpr vlk::VlkWindowPartEntry kEntry = vlk::ServerWindowPartEntry("uartgate", &kWindows);
    return kEntry;
}

}  // namespace uartgate
