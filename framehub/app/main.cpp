// framehub: the frame hub program.

#include <QCoreApplication>

#include <string>

#include "hub_program.h"
#include "platform/dbus_activation.h"

namespace {

// The command line as one text, searched like the raw command line.
std::string CommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i)
        line.append(argv[i]).push_back(' ');
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string line = CommandLine(argc, argv);
    if (line.find("/REGSERVER") != std::string::npos)
        return framehub::RegisterServer();
    if (line.find("/UNREGSERVER") != std::string::npos)
        return framehub::UnregisterServer();

    QCoreApplication app(argc, argv);
    framehub::CHubProgram program(vlk::StartedByActivation(argc, argv));
    return program.Run();
}
