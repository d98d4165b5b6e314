// uartgate: the serial line server (its usage below). Owns one serial port
// and serves the automation object "VLK_ZEK_Serial.Application" on the
// session bus.

#include "platform/dbus_activation.h"
#include "platform/program_info.h"
#include "serial_program.h"
#include "serial_view.h"
#include "ui/server_main.h"

namespace {

constexpr const char* kUsage =
    "usage: uartgate [-Embedding | /REGSERVER | /UNREGSERVER | --help | --version]\n"
    "The serial line server: owns one serial port and carries the frame hub's frame\n"
    "blocks over it (D-Bus VLK_ZEK_Serial.Application on the session bus).\n"
    "\n"
    "  (nothing)       run and show the window (a running copy is brought to the front)\n"
    "  -Embedding      run as started by D-Bus activation: the window shows while no\n"
    "                  port is connected\n"
    "  /REGSERVER      write the activation file (for starting on demand) and end\n"
    "  /UNREGSERVER    remove it and end\n"
    "  -h, --help      this text\n"
    "  --version       the program's version\n"
    "A normal start also renews the activation file. Without a display (DISPLAY,\n"
    "WAYLAND_DISPLAY and QT_QPA_PLATFORM unset) it runs without a window.\n";

}  // namespace

// Both switch lookups come before the server starts, and each can end the process with its own
// exit status.
int main(int argc, char** argv)
{
    // An information switch wins: when one is found, the registration switches are not looked at,
    // so no activation file is written or removed.
    if (const vlk::InfoSwitch info = vlk::FindInfoSwitch(argc, argv); info != vlk::InfoSwitch::None)
        return vlk::AnswerInfoSwitch(info, kUsage);
    // Registering and unregistering return before a CSerialProgram exists. Its single-instance
    // lock is therefore not taken, and a running copy does not stop either switch.
    switch (vlk::FindRegistrationSwitch(argc, argv)) {
    case vlk::RegistrationSwitch::Register:
        return uartgate::RegisterServer();
    case vlk::RegistrationSwitch::Unregister:
        return uartgate::UnregisterServer();
    case vlk::RegistrationSwitch::None:
        break;
    }
    // The window part goes in by file name, not as a linked symbol, which keeps Qt Widgets out of
    // this program's own link.
    return vlk::RunServerProgram<uartgate::CSerialProgram>(argc, argv, uartgate::kWindowPartFile, "uartgate");
}
