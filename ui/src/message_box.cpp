/*
 * Translates a message from the program's own terms into a request with Qt's buttons and icon,
 * shows it and translates the pressed button back. ShowMessage does the whole trip: the mapping
 * functions before it turn the enum values into their Qt counterparts, and ShowMessageAndWait
 * returns the button.
 */
#include "ui/message_box.h"

#include <QApplication>

#include "ui/message_seam.h"
#include "ui/wait_cursor.h"

namespace vlk {
namespace {

QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enum; the box then still has a button to close it.
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::Warning;
}

MessageAnswer AnswerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    // Whatever is not Yes, No or Ok counts as Cancel, even where the message offered no such
    // button.
    default:
        return MessageAnswer::Cancel;
    }
}

}  // namespace

QMessageBox::StandardButton StandardButtonOf(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::Ok:
        return QMessageBox::Ok;
    case MessageAnswer::Yes:
        return QMessageBox::Yes;
    case MessageAnswer::No:
        return QMessageBox::No;
    case MessageAnswer::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::Cancel;
}

MessageAnswer ShowMessage(QWidget* parent, const CMessage& message)
{
    CMessageRequest request;
    request.text_id = message.id;
    request.caption = message.caption.isEmpty() ? QApplication::applicationDisplayName() : message.caption;
    request.text = message.text;
    request.icon = IconOf(message.icon);
    request.buttons = ButtonsOf(message.buttons);
    // Without a default answer the request keeps the default button it was built with.
    if (message.default_answer)
        request.default_button = StandardButtonOf(*message.default_answer);
    // A named object, so that it lives until the return and spans the whole wait; a temporary
    // would be gone at the semicolon.
    const CAskingCursor arrow;
    return AnswerOf(ShowMessageAndWait(parent, request));
}

}  // namespace vlk
