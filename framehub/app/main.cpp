// framehub: the frame hub program.
//
//   framehub /REGSERVER     writes the D-Bus activation files and ends
//   framehub /UNREGSERVER   removes them and ends
//   framehub [-Embedding]   runs (-Embedding: started by D-Bus activation,
//                           without a window until the user opens it)

#include <QApplication>

#include "hub_program.h"
#include "platform/dbus_activation.h"
#include "ui/display_fallback.h"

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

    vlk::ChooseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    framehub::CHubProgram program(vlk::StartedByActivation(argc, argv));
    QObject::connect(&program, &framehub::CHubProgram::Ended, &app, &QApplication::quit, Qt::QueuedConnection);
    if (const auto status = program.Start())
        return *status;
    const int status = QApplication::exec();
    program.Stop();
    return status;
}
