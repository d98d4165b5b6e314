#pragma once
// Tells when the system's serial devices change: the kernel's device
// events (a netlink socket of the uevent family) for the tty subsystem,
// gathered for a moment so that udev has made the device's names; where
// the socket cannot be had, a rescan of the device list every few seconds.
// GUI thread only: the callback runs in the Qt event loop.

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uartgate/serial_port.h"

class QSocketNotifier;

namespace uartgate {

class CTtyWatch : public QObject {
    Q_OBJECT
public:
    CTtyWatch(SerialPortRoots roots, std::function<void()> changed);
    ~CTtyWatch() override;

private:
    void ReadEvents();
    void Rescan();

    SerialPortRoots roots_;
    std::function<void()> changed_;
    int socket_ = -1;
    QSocketNotifier* notifier_ = nullptr;  // child of this object
    QTimer settle_;                        // the pause after the last event
    QTimer rescan_;                        // without the socket
    std::vector<std::string> devices_;     // the devices seen by the last rescan
};

}  // namespace uartgate
