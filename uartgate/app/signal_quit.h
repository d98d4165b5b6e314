#pragma once
// Ends the Qt event loop on SIGTERM and SIGINT, so that the program takes
// its normal way out (port closed, index stored). The handler only writes
// one byte to a socket pair; the loop reads it.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace uartgate {

class CSignalQuit : public QObject {
    Q_OBJECT
public:
    explicit CSignalQuit(QObject* parent = nullptr);
    ~CSignalQuit() override;

private:
    void OnSignal();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace uartgate
