/*
 * Lets tests run Qt dialogs without a user: messages, modal dialogs and file choosers are answered
 * from queues filled beforehand. Each of the three queue classes installs its handler when
 * constructed and puts the previous one back when destroyed, so nested objects must end in reverse
 * order. A request without a fitting entry fails the test, and so does an entry left at the end.
 * WaitForEvents covers work that finishes only while an event loop runs.
 */
#include "testsupport/qt_test.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace testsupport {

namespace {

constexpr std::chrono::milliseconds kPollInterval{5};

}  // namespace

QApplication& QtApp()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does. The
    // application is never deleted, which keeps it out of the destruction of statics at exit.
    static int argc = 1;
    static char name[] = "widget-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

ExpectedMessages::ExpectedMessages()
{
    previous_ = vlk::SetMessageHandler(
        [this](const vlk::CMessageRequest& request, const vlk::MessageAnswered& answered) {
            Handle(request, answered);
        });
}

ExpectedMessages::~ExpectedMessages()
{
    // The handler holds this, so it must be replaced before the object is gone.
    vlk::SetMessageHandler(std::move(previous_));
    for (const Expected& missing : expected_)
        ADD_FAILURE() << "message " << missing.id << " was expected but never shown";
}

void ExpectedMessages::Expect(std::uint32_t id, vlk::MessageAnswer answer)
{
    expected_.push_back({id, answer});
}

void ExpectedMessages::Handle(const vlk::CMessageRequest& request, const vlk::MessageAnswered& answered)
{
    shown_.push_back(request);
    QMessageBox::StandardButton answer = vlk::DefaultAnswer(request);
    // Only the front entry counts, so order matters. With 5 and 7 expected, a 7 that comes first
    // fails, gets the default answer and leaves both entries queued.
    if (expected_.empty() || expected_.front().id != request.text_id) {
        ADD_FAILURE() << "unexpected message " << request.text_id << ": " << request.text.toStdString();
    } else {
        answer = vlk::StandardButtonOf(expected_.front().answer);
        // Removed before the answer is passed on, because the callback may show the next message
        // at once.
        expected_.pop_front();
    }
    if (answered)
        answered(answer);
}

DialogDriver::DialogDriver()
{
    previous_ = vlk::SetModalRunner([this](QDialog& dialog) {
        ++runs_;
        if (drives_.empty()) {
            ADD_FAILURE() << "unexpected dialog \"" << dialog.windowTitle().toStdString() << "\"";
            return static_cast<int>(QDialog::Rejected);
        }
        // Taken off the queue before it runs, so that a second dialog opened by the drive meets
        // its own entry.
        const Drive drive = std::move(drives_.front());
        drives_.pop_front();
        // Result for a drive that does not finish the dialog. No modal loop runs here: the drive
        // works on the shown dialog directly, and one still visible afterwards is rejected.
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        drive(dialog);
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

// The condition is checked on entry, about every 5 ms, and once more after the loop, so it must
// bear repeated calls. The last check also counts a success that falls together with the bound.
bool WaitForEvents(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // With the loop as context, a bound not yet reached is dropped when the loop is destroyed.
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    poll.start(kPollInterval);
    loop.exec();
    return done();
}

void DeliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace testsupport
