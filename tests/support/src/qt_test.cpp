/*
 * Plays the user's part when tested code opens modal dialogs or file choosers, through handlers
 * installed with vlk::SetModalRunner and vlk::SetFileChooser. A test queues one step or answer per
 * window with Expect before the window opens, and the handlers use them in that order. A window
 * without an entry fails the test and is cancelled; entries left at destruction fail it too. Each
 * destructor puts back the earlier handler, so drivers of one kind must end in reverse order.
 */
#include "testsupport/qt_test.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace testsupport {

QApplication& QtApp()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does. The
    // application is never deleted, so no destructor of it runs at exit.
    static int argc = 1;
    static char name[] = "widget-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

DialogDriver::DialogDriver()
{
    previous_ = vlk::SetModalRunner([this](QDialog& dialog) {
        ++runs_;
        if (drives_.empty()) {
            ADD_FAILURE() << "unexpected dialog \"" << dialog.windowTitle().toStdString() << "\"";
            return static_cast<int>(QDialog::Rejected);
        }
        // Taken off the queue before it runs, so that a step which opens a second dialog gets the
        // next entry.
        const Drive drive = std::move(drives_.front());
        drives_.pop_front();
        // Clears a result left from an earlier showing; a dialog that the step merely hides then
        // counts as rejected.
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        drive(dialog);
        // A step may leave the dialog open; that counts as cancelling.
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    });
}

DialogDriver::~DialogDriver()
{
    vlk::SetModalRunner(std::move(previous_));
    if (!drives_.empty())
        ADD_FAILURE() << drives_.size() << " expected dialog(s) not shown";
}

void DialogDriver::Expect(Drive drive)
{
    drives_.push_back(std::move(drive));
}

ExpectedFileChoices::ExpectedFileChoices()
{
    previous_ = vlk::SetFileChooser([this](const vlk::CFileChoice& choice) {
        asked_.push_back(choice);
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected file chooser \"" << choice.caption.toStdString() << "\" at "
                          << choice.folder.toStdString() << "/" << choice.file_name.toStdString();
            return QStringList();
        }
        QStringList answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}

ExpectedFileChoices::~ExpectedFileChoices()
{
    vlk::SetFileChooser(std::move(previous_));
    if (!answers_.empty())
        ADD_FAILURE() << answers_.size() << " expected file chooser(s) not shown";
}

void ExpectedFileChoices::Expect(QStringList paths)
{
    answers_.push_back(std::move(paths));
}

}  // namespace testsupport
