#pragma once
// Ends the Qt event loop on SIGTERM and SIGINT, so that a program takes its
// normal way out: the handler only writes to a pipe, and the loop quits when
// the pipe is readable.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace vlk {

class CQuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit CQuitOnSignal(QObject* parent = nullptr);
    ~CQuitOnSignal() override;

private:
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vlk
