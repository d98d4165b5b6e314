#pragma once
// Opens the serial line server's line away from the main thread, so that a
// slow network (a name to look up, a far end that does not answer) holds
// neither the window nor the bus: a worker thread of its own runs
// CSerialCore::OpenPort for one request after another and hands each result
// to the request's callback, on the worker thread. A new request ends an
// open under way (it was overtaken), so the latest request wins.
//
// The worker lives as long as the object; the destructor ends an open under
// way and joins it. Requests not started by then get no answer. The lock
// guards the queue and is a leaf: never held while the core is called.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace uartgate {

class CSerialCore;

class CLineOpener {
public:
    using Done = std::function<void(bool opened, const std::string& error)>;

    explicit CLineOpener(CSerialCore& core);
    ~CLineOpener();
    CLineOpener(const CLineOpener&) = delete;
    CLineOpener& operator=(const CLineOpener&) = delete;

    void Open(std::uint16_t baud_rate, std::uint16_t port_index, Done done);

private:
    struct Request {
        std::uint16_t baud_rate;
        std::uint16_t port_index;
        Done done;
    };
    void Loop();

    CSerialCore& core_;
    std::mutex lock_;  // guards queue_ and stopping_; a leaf
    std::condition_variable wake_;
    std::deque<Request> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace uartgate
