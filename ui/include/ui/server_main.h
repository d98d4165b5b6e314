#pragma once
// The main function of a server program after its registration switches:
// its window part loaded where a window can show (ui/window_part.h), the
// application object (a QApplication from the part, else a
// QCoreApplication), the program started, its event loop until it ends,
// and its stop.
//
// Program: constructed from "started by activation" and the window part
// (null: no window); Start() gives nothing to run on or the exit status;
// signal Ended() when it ended; Stop() after the loop.

#include <QCoreApplication>
#include <QObject>

#include <memory>

#include "platform/dbus_activation.h"
#include "ui/window_part.h"

namespace vlk {

template <typename Program>
int RunServerProgram(int argc, char** argv, const std::string& window_part_file, const std::string& program_name)
{
    // Made first and gone last: the application and the windows run its code.
    const std::unique_ptr<CWindowPart> windows = LoadWindowPartWhereShown(window_part_file, program_name);
    const std::unique_ptr<QCoreApplication> app =
        windows ? windows->MakeApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    Program program(StartedByActivation(argc, argv), windows.get());
    QObject::connect(&program, &Program::Ended, app.get(), &QCoreApplication::quit, Qt::QueuedConnection);
    if (const auto status = program.Start())
        return *status;
    const int status = QCoreApplication::exec();
    program.Stop();
    return status;
}

}  // namespace vlk
