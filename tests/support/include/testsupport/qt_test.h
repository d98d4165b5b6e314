#pragma once
// Widget tests: the offscreen QApplication, and the seams through which
// message boxes and modal dialogs reach a test instead of a user. A message
// box or a dialog that the test did not expect fails it.

#include <QDialog>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/modal.h"
#include "uitest/ui_testing.h"

class QApplication;

namespace testsupport {

// Made on first use (QT_QPA_PLATFORM=offscreen comes from CTest) and kept
// for the life of the process.
QApplication& QtApp();

// Answers message boxes in the order the test expects them, through the
// one message seam (any other message fails the test).
class ExpectedMessages {
public:
    // The next message must be text number id; it gets this answer.
    void Expect(std::uint32_t id, vlk::MessageAnswer answer = vlk::MessageAnswer::Ok)
    {
        script_.Expect(id, vlk::StandardButtonOf(answer));
    }
    const std::vector<vlk::CMessageRequest>& shown() const { return script_.Shown(); }

private:
    uitest::ScriptedMessages script_;
};

// Hands modal dialogs to the test's drivers in order. A driver types and
// clicks; the dialog's result is what it ended with (Rejected when the
// driver left it open).
class DialogDriver {
public:
    using Drive = std::function<void(QDialog& dialog)>;

    DialogDriver();
    ~DialogDriver();  // fails the test for every driver that got no dialog
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    void Expect(Drive drive);
    int runs() const { return runs_; }

private:
    std::deque<Drive> drives_;
    int runs_ = 0;
    vlk::ModalRunner previous_;
};

// Answers file choosers in order with the paths the test gives.
class ExpectedFileChoices {
public:
    ExpectedFileChoices();
    ~ExpectedFileChoices();  // fails the test for every answer that was not asked for
    ExpectedFileChoices(const ExpectedFileChoices&) = delete;
    ExpectedFileChoices& operator=(const ExpectedFileChoices&) = delete;

    // The next chooser gets these paths (none: the user cancels).
    void Expect(QStringList paths);
    const std::vector<vlk::CFileChoice>& asked() const { return asked_; }

private:
    std::deque<QStringList> answers_;
    std::vector<vlk::CFileChoice> asked_;
    vlk::FileChooser previous_;
};

}  // namespace testsupport
