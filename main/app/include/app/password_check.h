#pragma once
// Checks a typed password against the password store without holding up
// the window: a check costs about 0.1 s (a slow hash), so it runs on a pool
// thread once typing pauses, and only the answer for the latest text
// counts. Messages of the store (a failed write) are shown on the GUI
// thread when the answer arrives. The object lives on the GUI thread.

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

namespace zek {

class CPasswordStore;

class CPasswordCheck : public QObject {
    Q_OBJECT
public:
    // The check; it runs on a pool thread with a store of its own.
    using Check = std::function<bool(CPasswordStore& store, const std::string& text)>;

    CPasswordCheck(Check check, QWidget* message_parent);

    // The text changed: the last answer no longer holds, and a check of
    // the new text starts once typing pauses.
    void TextChanged(const QString& text);
    // Checks text at once.
    void CheckNow(const QString& text);
    // A check runs or waits for the typing to pause.
    bool pending() const { return debounce_.isActive() || running_ > 0; }

    static constexpr int kPauseMs = 150;

signals:
    // The answer for the latest text.
    void Checked(bool accepted);

private:
    void Start();
    void Finish(std::uint64_t generation, bool accepted, const std::vector<std::string>& messages);

    Check check_;
    QWidget* message_parent_;
    QTimer debounce_;
    QString text_;
    std::uint64_t generation_ = 0;
    int running_ = 0;
};

}  // namespace zek
