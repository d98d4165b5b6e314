#pragma once
// Serves a D-Bus connection from the Qt event loop of the main thread, so
// that method calls arrive there one at a time, as in a single-threaded
// apartment: a socket notifier watches the connection's descriptor and a
// timer honours the time-outs that the bus library asks for. When the
// connection is lost, the event loop ends with status 1.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

namespace sdbus {
class IConnection;
}

namespace vlk {

class CBusPump : public QObject {
    Q_OBJECT
public:
    CBusPump(sdbus::IConnection& connection, QObject* parent = nullptr);

    // Processes everything pending now, then waits for the next event.
    void Pump();

private:
    void Rearm();

    sdbus::IConnection& connection_;
    std::unique_ptr<QSocketNotifier> read_;
    std::unique_ptr<QSocketNotifier> write_;
    QTimer timer_;
};

}  // namespace vlk
