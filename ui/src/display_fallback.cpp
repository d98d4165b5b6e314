/*
 * Switches Qt to its offscreen platform when the environment names neither a display nor a
 * platform; this must happen before the QApplication is constructed.
 */
#include "ui/display_fallback.h"

#include <cstdlib>

namespace vlk {

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value counts as unset.
    return value != nullptr && *value != '\0';
}

}  // namespace

bool ChooseOffscreenWithoutDisplay()
{
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"))
        return false;
    return setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0;
}

}  // namespace vlk
