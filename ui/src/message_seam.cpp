/*
 * Delivers a message request to an installed handler, to a message box, or, on the offscreen
 * platform, straight to its default answer. The answer comes back through a callback, which may
 * run before ShowMessage returns or later from the event loop. ShowMessageAndWait builds a
 * blocking call on top of that. Without a handler the text also goes to stderr.
 */
#include "ui/message_seam.h"

#include <QEventLoop>
#include <QGuiApplication>

#include <cstdio>
#include <optional>

namespace vlk {

namespace {

MessageHandler& Handler()
{
    static MessageHandler handler;
    return handler;
}

bool HasScreen()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

void OpenBox(QWidget* parent, const CMessageRequest& request, const MessageAnswered& answered)
{
    auto* box = new QMessageBox(request.icon, request.caption, request.text, request.buttons, parent);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(DefaultAnswer(request));
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, answered](int) {
        if (answered)
            answered(box->standardButton(box->clickedButton()));
    });
    box->open();
}

}  // namespace

QMessageBox::StandardButton DefaultAnswer(const CMessageRequest& request)
{
    if (request.default_button != QMessageBox::NoButton)
        return request.default_button;
    // Button values are single bits, so this picks the lowest one present: Yes, No and Cancel
    // together give Yes.
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (request.buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    }
    return QMessageBox::NoButton;
}

void ShowMessage(QWidget* parent, const CMessageRequest& request, MessageAnswered answered)
{
    if (const MessageHandler& handler = Handler()) {
        handler(request, answered);
        return;
    }
    const QByteArray caption = request.caption.toUtf8();
    std::fprintf(stderr, "%s%s%s\n", caption.constData(), caption.isEmpty() ? "" : ": ",
                 request.text.toUtf8().constData());
    if (HasScreen()) {
        OpenBox(parent, request, answered);
        return;
    }
    if (answered)
        answered(DefaultAnswer(request));
}

QMessageBox::StandardButton ShowMessageAndWait(QWidget* parent, const CMessageRequest& request)
{
    QEventLoop loop;
    std::optional<QMessageBox::StandardButton> answer;
    ShowMessage(parent, request, [&](QMessageBox::StandardButton button) {
        answer = button;
        loop.quit();
    });
    // A handler or the offscreen path may have answered already. quit() has no effect on a loop
    // that is not running, so exec() would then wait forever.
    if (!answer)
        loop.exec();
    return answer.value_or(QMessageBox::NoButton);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    // Returned so that the caller can put it back later; an empty handler brings back the normal
    // display.
    MessageHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

}  // namespace vlk
