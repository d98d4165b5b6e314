#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace vlk {
namespace {

MessageHandler& Handler()
{
    static MessageHandler handler;
    return handler;
}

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

MessageAnswer AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    default:
        return MessageAnswer::Cancel;
    }
}

}  // namespace

MessageAnswer ShowMessage(QWidget* parent, const CMessage& message)
{
    if (Handler())
        return Handler()(message);
    const QString caption = message.caption.isEmpty() ? QApplication::applicationDisplayName() : message.caption;
    QMessageBox box(IconOf(message.icon), caption, message.text, ButtonsOf(message.buttons), parent);
    return AnswerOf(box.exec());
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    std::swap(Handler(), handler);
    return handler;
}

}  // namespace vlk
