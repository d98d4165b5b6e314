// The main program zek. Files named on the command line ("zek a.zek", or a
// file manager opening a .zek file) open as PC parameter sets.
#include <QApplication>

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

}  // namespace

int main(int argc, char** argv)
{
    if (const vlk::InfoSwitch info = vlk::FindInfoSwitch(argc, argv); info != vlk::InfoSwitch::None)
        return vlk::AnswerInfoSwitch(info, kUsage);
    QApplication qt(argc, argv);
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
