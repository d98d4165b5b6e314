#pragma once
// Every message box of the programs goes through ShowMessage, so that a test
// can answer and record them instead of a user (a test fails on a message it
// did not expect). The program shows them as QMessageBox. GUI thread only.

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace vlk {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { Information, Warning, Critical, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct CMessage {
    std::uint32_t id = 0;  // the text's number in the resources; 0 when it has none
    QString text;
    QString caption;        // empty: the application's name
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::Warning;
};

MessageAnswer ShowMessage(QWidget* parent, const CMessage& message);

using MessageHandler = std::function<MessageAnswer(const CMessage& message)>;

// Puts handler in place of the real message boxes (empty: back to them) and
// returns the one it replaces.
MessageHandler SetMessageHandler(MessageHandler handler);

}  // namespace vlk
