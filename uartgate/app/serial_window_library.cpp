// libUartgateWindow.so: the serial line server's window, loaded by the
// program only where a window can show. Its one exported symbol gives the
// entry.

#include "serial_window_part.h"

extern "C" __attribute__((visibility("default"))) const vlk::VlkWindowPartEntry* vlk_window_part()
{
    return &uartgate::SerialWindowPart();
}
