// libFramehubWindow.so: the frame hub's windows, loaded by the program only
// where a window can show. Its one exported symbol gives the entry.

#include "hub_window_part.h"

extern "C" __attribute__((visibility("default"))) const vlk::VlkWindowPartEntry* vlk_window_part()
{
    return &framehub::HubWindowPart();
}
