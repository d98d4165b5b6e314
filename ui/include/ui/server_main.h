#pragma once
// The main function of a server program after its registration switches:
// the platform chosen (offscreen without a display), the QApplication, the
// program started, its event loop until its window ends, and its stop.
//
// Program: constructed from "started by activation"; Start() gives nothing
// to run on or the exit status; signal Ended() when its window ended;
// Stop() after the loop.

#include <QApplication>
#include <QObject>

#include "platform/dbus_activation.h"
#include "ui/display_fallback.h"

namespace vlk {

template <typename Program>
int RunServerProgram(int argc, char** argv)
{
    ChooseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    // A hidden window must not end the program; its end does.
    app.setQuitOnLastWindowClosed(false);
    Program program(StartedByActivation(argc, argv));
    QObject::connect(&program, &Program::Ended, &app, &QApplication::quit, Qt::QueuedConnection);
    if (const auto status = program.Start())
        return *status;
    const int status = QApplication::exec();
    program.Stop();
    return status;
}

}  // namespace vlk
