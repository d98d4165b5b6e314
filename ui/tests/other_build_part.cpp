// A window part as another build made it: its entry has another interface
// version, so that no program calls into it.

#include "ui/window_part.h"

extern "C" __attribute__((visibility("default"))) const vlk::VlkWindowPartEntry* vlk_window_part()
{
    static const vlk::VlkWindowPartEntry entry{vlk::kWindowPartAbi + 1, "framehub", nullptr, nullptr, nullptr};
    return &entry;
}
