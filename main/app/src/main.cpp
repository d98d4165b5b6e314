// The main program zek. No command line is parsed and no document opens at
// start.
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
    const int status = QApplication::exec();
    app.ExitInstance();
    return status;
}
