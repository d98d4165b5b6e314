#include "app/password_check.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <vector>

#include "passwords/password_store.h"
#include "ui/message_box.h"

namespace zek {

CPasswordCheck::CPasswordCheck(Check check, QWidget* message_parent)
    : QObject(message_parent), check_(std::move(check)), message_parent_(message_parent)
{
    debounce_.setSingleShot(true);
    debounce_.setInterval(kPauseMs);
    connect(&debounce_, &QTimer::timeout, this, &CPasswordCheck::Start);
}

void CPasswordCheck::TextChanged(const QString& text)
{
    text_ = text;
    ++generation_;
    debounce_.start();
}

void CPasswordCheck::CheckNow(const QString& text)
{
    text_ = text;
    ++generation_;
    debounce_.stop();
    Start();
}

void CPasswordCheck::Start()
{
    ++running_;
    const std::uint64_t generation = generation_;
    const std::string text = text_.toStdString();
    QPointer<CPasswordCheck> self(this);
    QThreadPool::globalInstance()->start([self, check = check_, generation, text] {
        std::vector<std::string> messages;
        CPasswordStore store([&messages](const std::string& message) { messages.push_back(message); });
        const bool accepted = check(store, text);
        // Queued to the application object, so self is tested and used on that object's thread; a
        // checker deleted meanwhile just loses its result.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, accepted, messages] {
                if (self)
                    self->Finish(generation, accepted, messages);
            },
            Qt::QueuedConnection);
    });
}

void CPasswordCheck::Finish(std::uint64_t generation, bool accepted, const std::vector<std::string>& messages)
{
    --running_;
    for (const std::string& message : messages)
        vlk::ShowMessage(message_parent_, {0, QString::fromStdString(message), {}});
    // If generation 3 was started and the text changed since, generation_ is 4 and the stale
    // result is dropped, though its messages were shown.
    if (generation == generation_)
        emit Checked(accepted);
}

}  // namespace zek
