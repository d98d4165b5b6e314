// uartgate: the serial line server. Owns one serial port and serves the
// automation object "VLK_ZEK_Serial.Application" on the session bus.
//
//   uartgate /REGSERVER     writes the D-Bus activation file and ends
//   uartgate /UNREGSERVER   removes it and ends
//   uartgate [-Embedding]   runs (-Embedding: started by D-Bus activation,
//                           without a window until the user opens it)

#include "platform/dbus_activation.h"
#include "serial_program.h"
#include "ui/server_main.h"

int main(int argc, char** argv)
{
    switch (vlk::FindRegistrationSwitch(argc, argv)) {
    case vlk::RegistrationSwitch::Register:
        return uartgate::RegisterServer(true);
    case vlk::RegistrationSwitch::Unregister:
        return uartgate::RegisterServer(false);
    case vlk::RegistrationSwitch::None:
        break;
    }
    return vlk::RunServerProgram<uartgate::CSerialProgram>(argc, argv);
}
