#include "uitest/ui_testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace uitest {

namespace {

constexpr std::chrono::milliseconds kPollInterval{5};

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are members
    // declared before app_ and outlive it.
    int argc_ = 1;
    char name_[8] = "uitest";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

}  // namespace

bool UseQApplication()
{
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
    return true;
}

ScriptedMessages::ScriptedMessages()
{
    previous_ = vlk::SetMessageHandler(
        [this](const vlk::CMessageRequest& request, const vlk::MessageAnswered& answered) { Handle(request, answered); });
}

ScriptedMessages::~ScriptedMessages()
{
    vlk::SetMessageHandler(std::move(previous_));
    for (const Expected& missing : expected_)
        ADD_FAILURE() << "message " << missing.text_id << " was expected but never shown";
}

void ScriptedMessages::Expect(std::uint32_t text_id, QMessageBox::StandardButton answer)
{
    expected_.push_back({text_id, answer});
}

void ScriptedMessages::Handle(const vlk::CMessageRequest& request, const vlk::MessageAnswered& answered)
{
    shown_.push_back(request);
    QMessageBox::StandardButton answer = vlk::DefaultAnswer(request);
    // A mismatch leaves the queue as it is and still answers with the default button, so the code
    // under test can go on.
    if (expected_.empty() || expected_.front().text_id != request.text_id) {
        ADD_FAILURE() << "unexpected message " << request.text_id << ": " << request.text.toStdString();
    } else {
        if (expected_.front().answer != QMessageBox::NoButton)
            answer = expected_.front().answer;
        expected_.pop_front();
    }
    if (answered)
        answered(answer);
}

bool WaitForEvents(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    poll.start(kPollInterval);
    loop.exec();
    // Asked once more, so a condition that came true just as the bound passed still counts.
    return done();
}

void DeliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace uitest

