#pragma once
// Helpers for widget tests: a script of the message boxes a test expects,
// answered in order (any other message fails the test), and waits bounded
// in time that keep the Qt event loop running meanwhile.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <vector>

#include "testsupport/testsupport.h"
#include "ui/message_seam.h"

namespace uitest {

// Makes the test program a Qt widget program: a QApplication exists while
// the tests run. Call once at namespace scope of a test file:
//   const bool kQt = uitest::UseQApplication();
bool UseQApplication();

class ScriptedMessages {
public:
    // Installs itself as the message handler; the destructor removes it and
    // fails the test for every expected message that never came.
    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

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

// A session without a display: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
// empty while it lives (programs started meanwhile inherit that), then as
// they were.
struct WithoutDisplay {
    testsupport::ScopedEnv display{"DISPLAY", ""};
    testsupport::ScopedEnv wayland{"WAYLAND_DISPLAY", ""};
    testsupport::ScopedEnv platform{"QT_QPA_PLATFORM", ""};
};

}  // namespace uitest
