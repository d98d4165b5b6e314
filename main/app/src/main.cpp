// The main program zek. Files named on the command line ("zek a.zek", or a
// file manager opening a .zek file) open as PC parameter sets.
#include <QApplication>

#include "app/zek_app.h"

int main(int argc, char** argv)
{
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
