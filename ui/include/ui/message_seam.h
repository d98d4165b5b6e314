#pragma once
// The one place through which a program shows its message boxes: a text by
// number, a caption, an icon and the buttons to answer with. Nothing waits
// for the answer (no nested event loop): the box is opened and the answer
// comes to a callback. Tests replace the boxes with a handler of their own
// that records each message and answers it.
//
// GUI thread only. A message is also written to stderr, and on a platform
// without a screen (offscreen) no box is opened: the default button answers
// at once, since nobody could press another.

#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <functional>

namespace vlk {

struct CMessageRequest {
    std::uint32_t text_id = 0;  // the number of the message's text; 0 for a text without one
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;  // none: the first button
};

using MessageAnswered = std::function<void(QMessageBox::StandardButton)>;
using MessageHandler = std::function<void(const CMessageRequest&, const MessageAnswered&)>;

// Shows the message, modal to parent (or to the application without one),
// and returns at once; answered, if given, gets the button pressed (at
// once when a test's handler or the offscreen rule answers).
void ShowMessage(QWidget* parent, const CMessageRequest& request, MessageAnswered answered = {});

// For a message before the program's event loop runs (a start-up that
// fails): shows it and waits for the answer in an event loop of its own.
QMessageBox::StandardButton ShowMessageAndWait(QWidget* parent, const CMessageRequest& request);

// Replaces how messages are shown; an empty handler brings the boxes back.
// Returns the handler that was in place.
MessageHandler SetMessageHandler(MessageHandler handler);

// The button that answers when nobody chooses: the default button, else the
// first of the buttons.
QMessageBox::StandardButton DefaultAnswer(const CMessageRequest& request);

}  // namespace vlk
