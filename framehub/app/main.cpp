// framehub: the frame hub program.

#include <QCoreApplication>

#include "hub_program.h"
#include "platform/dbus_activation.h"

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

    QCoreApplication app(argc, argv);
    framehub::CHubProgram program(vlk::StartedByActivation(argc, argv));
    return program.Run();
}
