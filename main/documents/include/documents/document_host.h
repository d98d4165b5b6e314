#pragma once
// What the documents ask of the program around them: the user's answer to
// a message, the write password before a write to the relay, and the I>>
// password before a fetched file changes the I>> stage. The application
// answers, with its main frame as the window of its messages, through the
// message seam of ui/ (so a test's handler sees every message). GUI thread
// only.

#include "ui/message_box.h"

namespace zek {

class CDocumentHost {
public:
    // Shows the message and returns the user's answer.
    virtual vlk::MessageAnswer ShowMessage(const vlk::CMessage& message) = 0;
    // Asks for the write password where one is set: false when the user
    // cancels or the password cannot be read.
    virtual bool ConfirmWrite() = 0;
    // Asks for the I>> password and grants the I>> permission: false when
    // the user cancels.
    virtual bool GrantIGrPermission() = 0;

protected:
    ~CDocumentHost() = default;
};

}  // namespace zek
