#pragma once
// Ends the Qt event loop cleanly on SIGTERM and SIGINT: the handler only
// writes to a pipe, and the loop quits when the pipe is readable.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace framehub {

class CQuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit CQuitOnSignal(QObject* parent = nullptr);
    ~CQuitOnSignal() override;

private:
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace framehub
