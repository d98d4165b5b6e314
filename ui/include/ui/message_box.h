#pragma once
// A message box that waits for its answer, for the dialogs and commands of
// the main program, the folder dialogs and the print driver. It goes through
// the one message seam (ui/message_seam.h), so the tests that answer the
// servers' messages answer these too. GUI thread only.

#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <optional>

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
    // The answer of Enter; none: the first button. A question whose Yes
    // destroys something makes its safe answer the default.
    std::optional<MessageAnswer> default_answer = std::nullopt;
};

MessageAnswer ShowMessage(QWidget* parent, const CMessage& message);

// The button of the message seam that gives this answer.
QMessageBox::StandardButton StandardButtonOf(MessageAnswer answer);

}  // namespace vlk
