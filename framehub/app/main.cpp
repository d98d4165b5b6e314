// framehub: the frame hub program.
//
//   framehub /REGSERVER     writes the D-Bus activation files and ends
//   framehub /UNREGSERVER   removes them and ends
//   framehub [-Embedding]   runs (-Embedding: started by D-Bus activation,
//                           without a window until the user opens it)

#include "hub_program.h"
#include "platform/dbus_activation.h"
#include "ui/server_main.h"

int main(int argc, char** argv)
{
    switch (vlk::FindRegistrationSwitch(argc, argv)) {
    case vlk::RegistrationSwitch::Register:
        return framehub::RegisterServer();
    case vlk::RegistrationSwitch::Unregister:
        return framehub::UnregisterServer();
    case vlk::RegistrationSwitch::None:
        break;
    }
    return vlk::RunServerProgram<framehub::CHubProgram>(argc, argv);
}
