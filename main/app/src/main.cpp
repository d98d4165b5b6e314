// The main program zek. Files named on the command line ("zek a.zek", or a
// file manager opening a .zek file) open as PC parameter sets.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app/zek_app.h"
#include "platform/program_info.h"

namespace {

constexpr const char* kUsage =
    "usage: zek [FILE.zek ...] [--help | --version]\n"
    "The main program: reads a relay's parameters over the serial line, shows,\n"
    "edits, prints and writes them, keeps sets as PC files and on the handheld.\n"
    "\n"
    "  FILE.zek        open each file as a PC parameter set\n"
    "  -h, --help      this text\n"
    "  --version       the program's version\n";

constexpr const char* kNoDesktop =
    "zek: zek is a desktop program and found no display to show its window on: start it in a desktop session, "
    "or set DISPLAY (or WAYLAND_DISPLAY) to a running one\n";

// The message handler in place before NoDisplayHandler (Qt's own).
QtMessageHandler qt_handler = nullptr;

// Qt ends the program with an abort when its platform plug-in finds no
// display; while the application is made, that fatal message ends zek with
// status 1 and says what it needs instead.
void NoDisplayHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        qt_handler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s%s", message.toLocal8Bit().constData(), message.endsWith('\n') ? "" : "\n");
    std::fputs(kNoDesktop, stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (const vlk::InfoSwitch info = vlk::FindInfoSwitch(argc, argv); info != vlk::InfoSwitch::None)
        return vlk::AnswerInfoSwitch(info, kUsage);
    qt_handler = qInstallMessageHandler(NoDisplayHandler);
    QApplication qt(argc, argv);
    qInstallMessageHandler(qt_handler);
    QApplication::setApplicationName("ZEK");
    QApplication::setOrganizationName("VLK");
    zek::CZEKApp app;
    if (!app.InitInstance())
        return 1;
    app.OpenFiles(QApplication::arguments().mid(1));
    const int status = QApplication::exec();
    app.ExitInstance();
    return status;
}
