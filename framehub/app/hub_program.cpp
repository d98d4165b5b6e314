#include "hub_program.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <sdbus-c++/sdbus-c++.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "framehub/framehub_texts.h"
#include "framehub/hub_automation.h"
#include "framehub/server_name_watch.h"
#include "platform/dbus_activation.h"
#include "platform/single_instance.h"
#include "ui/quit_on_signal.h"
#include "ui/bus_pump.h"

namespace framehub {

namespace {

constexpr const char* kBusNames[] = {kApplicationBusName, kConfigurationBusName};
constexpr std::chrono::seconds kMainCallTimeout{5};

void Tell(std::uint32_t text_id)
{
    std::fprintf(stderr, "%s\n", FramehubResources().String(text_id).c_str());
}

std::string HubName()
{
    return FirstLine(FramehubResources().String(text::kProgId));
}

bool WriteActivationFiles(std::string* error)
{
    const auto program = vlk::CurrentProgramPath();
    for (const char* name : kBusNames) {
        if (!vlk::WriteActivationFile(name, program, error))
            return false;
    }
    return true;
}

}  // namespace

int RegisterServer()
{
    std::string error;
    if (WriteActivationFiles(&error))
        return 0;
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

int UnregisterServer()
{
    bool removed = true;
    for (const char* name : kBusNames)
        removed = vlk::RemoveActivationFile(name) && removed;
    if (removed)
        return 0;
    Tell(text::kUnregisterIncomplete);
    return 1;
}

CHubProgram::CHubProgram(bool started_by_activation) : started_by_activation_(started_by_activation) {}

void CHubProgram::LastRegistrationLeft()
{
    // Queued, so that the reply to the removal goes out first.
    if (started_by_activation_)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void CHubProgram::ShowMessage(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
}

int CHubProgram::Run()
{
    std::unique_ptr<vlk::SingleInstanceLock> instance;
    std::string error;
    switch (vlk::SingleInstanceLock::Acquire(HubName() + " Class", instance, &error)) {
    case vlk::SingleInstanceLock::Result::Acquired:
        break;
    case vlk::SingleInstanceLock::Result::AlreadyRunning:
        Tell(text::kAlreadyRunning);
        return 1;
    case vlk::SingleInstanceLock::Result::Error:
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    std::unique_ptr<sdbus::IConnection> connection;
    try {
        connection = sdbus::createSessionBusConnection();
        connection->setMethodCallTimeout(kMainCallTimeout);
    } catch (const sdbus::Error&) {
        Tell(text::kOleFailed);
        return 1;
    }

    CHubCore core({static_cast<std::int32_t>(getpid()), HubName(), {}}, *this);
    if (!core.Initialise()) {
        Tell(text::kOutOfMemory);
        return 1;
    }
    // A normal start refreshes the registration.
    if (!started_by_activation_ && !WriteActivationFiles(&error))
        std::fprintf(stderr, "%s\n", error.c_str());

    int status = 0;
    {
        vlk::BusCallerTracker callers(*connection, [&core](const std::string& name) { core.RemoveRegistrationsOf(name); });
        CServerNameWatch servers(*connection, [&core](const std::string& name) { core.ServerLeft(name); });
        CHubApplicationObject application(*connection, core, callers);
        CHubConfigurationObject configuration(*connection, core);
        try {
            for (const char* name : kBusNames)
                connection->requestName(name);
            vlk::BusPump pump(*connection);
            vlk::CQuitOnSignal quit_on_signal;
            status = QCoreApplication::exec();
        } catch (const sdbus::Error& failure) {
            std::fprintf(stderr, "%s\n", failure.getMessage().c_str());
            status = 1;
        }
        core.Shutdown();
    }
    return status;
}

}  // namespace framehub
