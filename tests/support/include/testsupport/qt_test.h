#pragma once
// Widget tests: the offscreen QApplication, the seams through which message
// boxes, modal dialogs and file choosers reach a test instead of a user
// (one the test did not expect fails it), and waits bounded in time that
// keep the Qt event loop running meanwhile. GUI thread only.

#include <gtest/gtest.h>

#include <QDialog>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <vector>

#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/message_seam.h"
#include "ui/modal.h"

class QApplication;

namespace testsupport {

// Made on first use (QT_QPA_PLATFORM=offscreen comes from CTest) and kept
// for the life of the process. A test that needs widgets calls it first.
QApplication& QtApp();

// Answers message boxes in the order the test expects them, through the
// one message seam (any other message fails the test).
class ExpectedMessages {
public:
    // Installs itself as the message handler; the destructor puts the one
    // before back and fails the test for every expected message that never came.
    ExpectedMessages();
    ~ExpectedMessages();
    ExpectedMessages(const ExpectedMessages&) = delete;
    ExpectedMessages& operator=(const ExpectedMessages&) = delete;

    // The next message must be text number id; it gets this answer.
    void Expect(std::uint32_t id, vlk::MessageAnswer answer = vlk::MessageAnswer::Ok);
    // Every message shown so far, in order.
    const std::vector<vlk::CMessageRequest>& shown() const { return shown_; }

private:
    struct Expected {
        std::uint32_t id;
        vlk::MessageAnswer answer;
    };
    void Handle(const vlk::CMessageRequest& request, const vlk::MessageAnswered& answered);

    std::deque<Expected> expected_;
    std::vector<vlk::CMessageRequest> shown_;
    vlk::MessageHandler previous_;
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

// Runs the event loop until done() holds or the bound passes; done()'s last
// answer. A bound, not a measurement.
bool WaitForEvents(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20));

// Lets the event loop deliver what is posted now (queued calls, layouts).
void DeliverPostedEvents();

// Runs call on a thread of its own while the event loop runs here, and
// gives its result: a bus call to a server whose connection this thread's
// event loop serves.
template <typename Call>
auto RunWhileServing(Call&& call)
{
    auto result = std::async(std::launch::async, std::forward<Call>(call));
    const bool ended =
        WaitForEvents([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_TRUE(ended) << "the call did not end within the bound";
    return result.get();
}

}  // namespace testsupport
