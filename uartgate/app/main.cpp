// The serial line server: owns one serial port and serves the automation
// object "VLK_ZEK_Serial.Application" on the session bus.
//
//   uartgate /REGSERVER     writes the D-Bus activation file and ends
//   uartgate /UNREGSERVER   removes it and ends
//   uartgate [-Embedding]   runs (-Embedding: started by D-Bus activation)

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/dbus_activation.h"
#include "platform/single_instance.h"
#include "ui/quit_on_signal.h"
#include "ui/bus_pump.h"
#include "uartgate/ole_auto.h"
#include "uartgate/serial_core.h"
#include "uartgate/serial_texts.h"

namespace {

using namespace uartgate;

// The switches count anywhere on the command line, case-sensitive.
void Report(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

int Register(bool add)
{
    std::string error;
    const bool done = add ? vlk::WriteActivationFile(kBusName, vlk::CurrentProgramPath(), &error)
                          : vlk::RemoveActivationFile(kBusName, &error);
    if (!done)
        Report(error);
    return done ? 0 : 1;
}

// The mutex name of the single-instance rule: first line of text 102 + " Class".
std::string InstanceName()
{
    const std::string text = Texts().String(kTextServerClass);
    return text.substr(0, text.find('\n')) + " Class";
}

// Without a window, "close" ends the event loop and "hide" has nothing to hide.
class CHeadlessControl final : public CAppControl {
public:
    void CloseApp() override
    {
        // After the reply to the call has gone out.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    void HideApp() override {}
};

int Serve(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CSerialCore core;
    core.BuildPortList();

    std::unique_ptr<vlk::SingleInstanceLock> instance;
    std::string error;
    switch (vlk::SingleInstanceLock::Acquire(InstanceName(), instance, &error)) {
    case vlk::SingleInstanceLock::Result::Acquired:
        break;
    case vlk::SingleInstanceLock::Result::AlreadyRunning:
        Report(Texts().String(kTextAlreadyRunning));
        return 1;
    case vlk::SingleInstanceLock::Result::Error:
        Report(error);
        return 1;
    }

    std::unique_ptr<sdbus::IConnection> connection;
    try {
        connection = sdbus::createSessionBusConnection();
    } catch (const sdbus::Error& e) {
        Report(Texts().String(kTextBusFailed) + "\n" + e.getMessage());
        return 1;
    }
    if (!vlk::StartedByActivation(argc, argv) &&
        !vlk::WriteActivationFile(kBusName, vlk::CurrentProgramPath(), &error))
        Report(error);

    CHeadlessControl control;
    vlk::CQuitOnSignal quit_on_signal;
    COleAuto automation(*connection, core, control);
    try {
        connection->requestName(kBusName);
    } catch (const sdbus::Error& e) {
        Report(e.getMessage());
        return 1;
    }
    core.ReadPortIndex();

    vlk::BusPump pump(*connection);
    const int status = app.exec();

    core.ClosePort();
    core.WritePortIndex();
    try {
        connection->releaseName(kBusName);
    } catch (const sdbus::Error&) {
        // The bus may be gone already; the name goes with the connection.
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    switch (vlk::FindRegistrationSwitch(argc, argv)) {
    case vlk::RegistrationSwitch::Register:
        return Register(true);
    case vlk::RegistrationSwitch::Unregister:
        return Register(false);
    case vlk::RegistrationSwitch::None:
        break;
    }
    return Serve(argc, argv);
}
