#pragma once
// Helpers for widget tests: a script of the message boxes a test expects,
// answered in order (any other message fails the test), and waits bounded
// in time that keep the Qt event loop running meanwhile.

#include <QMessageBox>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "ui/message_seam.h"

namespace uitest {

// Makes the test program a Qt widget program: a QApplication exists while
// the tests run. Call once at namespace scope of a test file:
//   const bool kQt = uitest::UseQApplication();
bool UseQApplication();

class CScriptedMessages {
public:
    // Installs itself as the message handler; the destructor removes it and
    // fails the test for every expected message that never came.
    CScriptedMessages();
    ~CScriptedMessages();
    CScriptedMessages(const CScriptedMessages&) = delete;
    CScriptedMessages& operator=(const CScriptedMessages&) = delete;

    // The next message must have this text number; it is answered with the
    // button given (or its default button).
    void Expect(std::uint32_t text_id, QMessageBox::StandardButton answer = QMessageBox::NoButton);
    // Every message shown so far, in order.
    const std::vector<vlk::CMessageRequest>& Shown() const { return shown_; }

private:
    struct Expected {
        std::uint32_t text_id;
        QMessageBox::StandardButton answer;
    };
    void Handle(const vlk::CMessageRequest& request, const vlk::MessageAnswered& answered);

    std::deque<Expected> expected_;
    std::vector<vlk::CMessageRequest> shown_;
    vlk::MessageHandler previous_;
};

// Runs the event loop until done() holds or the bound passes; done()'s last
// answer. A bound, not a measurement.
bool WaitForEvents(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20));

// Lets the event loop deliver what is posted now (queued calls, layouts).
void DeliverPostedEvents();

}  // namespace uitest
