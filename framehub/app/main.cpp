// framehub: the frame hub program (its usage below).

#include "hub_program.h"
#include "hub_view.h"
#include "platform/dbus_activation.h"
#include "platform/program_info.h"
#include "ui/server_main.h"

namespace {

// Only the help text: the switches are recognised by the Find functions called in main and by what
// RunServerProgram does with argv, so a switch changed there must be changed here by hand.
constexpr const char* kUsage =
    "usage: framehub [-Embedding | /REGSERVER | /UNREGSERVER | --help | --version]\n"
    "The frame hub: registers the relay programs' clients, maps them to line servers\n"
    "and routes their frame blocks (D-Bus VLK_Framehub.Application on the session bus).\n"
    "\n"
    "  (nothing)       run and show the window (a running copy is brought to the front)\n"
    "  -Embedding      run as started by D-Bus activation: the window goes into the tray\n"
    "                  at once when a default mapping is set; end when the last client\n"
    "                  leaves\n"
    "  /REGSERVER      write the activation files (for starting on demand) and end\n"
    "  /UNREGSERVER    remove them and end\n"
    "  -h, --help      this text\n"
    "  --version       the program's version\n"
    "A normal start also renews the activation files. Without a display (DISPLAY,\n"
    "WAYLAND_DISPLAY and QT_QPA_PLATFORM unset) it runs without a window.\n";

}  // namespace

// Each stage either returns its own exit status or falls through to the next, so the hub itself
// starts only when neither an info switch nor a registration switch was found.
int main(int argc, char** argv)
{
    // Asked before registration: if both kinds of switch are found, the info answer wins and
    // neither RegisterServer nor UnregisterServer is called.
    if (const vlk::InfoSwitch info = vlk::FindInfoSwitch(argc, argv); info != vlk::InfoSwitch::None)
        return vlk::AnswerInfoSwitch(info, kUsage);
    switch (vlk::FindRegistrationSwitch(argc, argv)) {
    case vlk::RegistrationSwitch::Register:
        return framehub::RegisterServer();
    case vlk::RegistrationSwitch::Unregister:
        return framehub::UnregisterServer();
    case vlk::RegistrationSwitch::None:
        break;
    }
    // The arguments go on unchanged; main itself does not look at -Embedding.
    return vlk::RunServerProgram<framehub::CHubProgram>(argc, argv, framehub::kWindowPartFile, "framehub");
}
