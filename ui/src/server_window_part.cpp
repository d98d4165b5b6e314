/*
 * Builds a server program's QApplication, handed out as a raw pointer, and shows a failed start in
 * a critical message box.
 */
#include "ui/server_window_part.h"

#include <QApplication>

#include "ui/message_seam.h"

namespace vlk {

QCoreApplication* MakeServerApplication(int& argc, char** argv)
{
    auto* app = new QApplication(argc, argv);
    // Otherwise closing the last window would quit the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    return app;
}

void ShowStartFailure(std::uint32_t text_id, const std::string& caption, const std::string& text)
{
    ShowMessageAndWait(nullptr, {text_id, QString::fromStdString(caption), QString::fromStdString(text),
                                 QMessageBox::Critical});
}

}  // namespace vlk
