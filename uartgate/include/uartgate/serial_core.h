#pragma once
// The one server object of the serial line server: its clients and its line.
//
// Threads: the sender thread (send queue -> codec -> WriteFrameBytes,
// reconnecting after a failed send) runs from construction until
// destruction; the receive thread (port -> codec -> DeliverReceived) runs
// while a port is open, one at a time, so the decoder's state has one user. Callers (the
// automation object, the window) use the public methods from one thread.
//
// SendFrame and AttachPipe may also be called from the frame pipes' reader
// thread (CFramePipes): they take only the server lock and queue guards.
//
// Locks, in the order they may be taken:
//   encoder lock (CLineCodec) -> line lock -> port lock (CSerialPort)
//   line lock -> watcher lock (held only to call the line state watcher)
//   server lock: never held together with any of the others
// and the queues' guards, each held only to copy one element. No thread
// waits for another thread while it holds a lock that thread takes: the
// receive thread, which ClosePort joins under the line lock, takes only the
// port lock and the server lock (never held with the line lock).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "framequeue/frame_block.h"
#include "framequeue/frame_queue.h"
#include "uartgate/line_codec.h"
#include "uartgate/serial_client.h"
#include "uartgate/serial_port.h"

namespace uartgate {

class CSerialCore final : private CLineSink {
public:
    // Preamble before every frame, then a pause, so that the relay wakes up.
    static constexpr std::size_t kPreambleLength = 16;
    static constexpr std::chrono::milliseconds kPreamblePause{50};

    // Writes one stuffed frame as the line wants it: the preamble, the
    // pause, then the frame, each waited for until the driver has sent it.
    // False when a write fails or the port is closed meanwhile.
    static bool WriteWithPreamble(CSerialPort& port, std::span<const std::uint8_t> frame);

    explicit CSerialCore(SerialPortRoots roots = {});
    // Closes the port and ends every thread.
    ~CSerialCore();
    CSerialCore(const CSerialCore&) = delete;
    CSerialCore& operator=(const CSerialCore&) = delete;

    // --- the line ---

    // The machine's serial devices, then the device paths of "ExtraPorts".
    // Built again when the devices or the setting change; an open port keeps
    // its device (its index moves with it).
    void BuildPortList();
    std::vector<SerialPortInfo> PortList() const;

    // Opens the port at index of the port list. On failure the port is
    // closed and error holds the text for the user (messages 107 to 110).
    bool OpenPort(std::uint16_t baud_rate, std::uint16_t port_index, std::string& error);
    void ClosePort();
    bool IsPortOpen() const { return connected_; }

    // Told whenever the line becomes connected or not connected: OpenPort,
    // ClosePort, a device that hung up, a reconnect after a failed send.
    // Called on the thread that made the change (the caller's, the receive
    // or the sender thread), sometimes with the line lock held: it may only
    // post the news elsewhere. An empty watcher stops the calls; once set
    // returns, the previous watcher is not called any more.
    using LineStateWatcher = std::function<void(bool connected)>;
    void SetLineStateWatcher(LineStateWatcher watcher);

    // Index in the port list of the port last connected; -1 for none.
    std::int32_t PortIndex() const { return port_index_; }
    void ReadPortIndex();
    bool WritePortIndex() const;

    // --- the clients; every call naming an id is refused (false) unless the
    // caller is the owner that registered it ---

    bool NewClient(std::int32_t id, std::string name, ClientOwner owner, std::string connection = {});
    // Removes the clients registered through a bus connection that left the
    // bus, as ZEKRemoveClient would: their process can no longer fetch.
    void RemoveClientsOf(const std::string& connection);
    bool RemoveClient(std::int32_t id, ClientOwner caller);
    bool SetEventName(std::int32_t id, const std::string& event_name, ClientOwner caller);
    // Queues the block for the line when the port is open and one of the
    // client's pairs has its frame address as request address; true then,
    // also when the queue was full and the block was dropped.
    bool SendFrame(std::int32_t id, const FrameBlock& block, ClientOwner caller);
    // Frames for the client go to the pipe from now on (framequeue/frame_pipe.h),
    // until it breaks; then to its queue and event again. False for an
    // unknown client. Safe from any thread, as SendFrame is.
    bool AttachPipe(std::int32_t id, std::shared_ptr<const vlk::UniqueFd> pipe, ClientOwner caller);
    // Takes the oldest block received for the client, without waiting.
    bool ReceiveFrame(std::int32_t id, FrameBlock& out, ClientOwner caller);
    bool AddMapping(std::int32_t id, std::int32_t request, std::int32_t answer, ClientOwner caller);
    bool RemMapping(std::int32_t id, std::int32_t request, std::int32_t answer, ClientOwner caller);
    std::size_t ClientCount() const;

private:
    using ClientPtr = std::shared_ptr<CSerialClient>;

    // CLineSink: called by the codec.
    void DeliverReceived(const FrameBlock& block) override;
    bool WriteFrameBytes(std::span<const std::uint8_t> bytes) override;

    // Under the server lock. A record handed out stays valid while the
    // holder keeps it, also when it is removed from the list meanwhile.
    ClientPtr FindClientLocked(std::int32_t id, ClientOwner caller) const;
    ClientPtr FindClient(std::int32_t id, ClientOwner caller) const;
    ClientPtr DetachClient(std::int32_t id, ClientOwner caller);

    // Under the line lock.
    bool OpenPortLocked(std::uint16_t baud_rate, std::uint16_t port_index, std::string& error);
    void ClosePortLocked();
    std::shared_ptr<CSerialPort> CurrentPort() const;

    // Sets the connected flag and tells the watcher when it changed.
    void SetConnected(bool connected);

    // The two halves of WriteWithPreamble: the preamble and the pause, then the frame.
    static bool WritePreamble(CSerialPort& port);
    static bool WriteFrame(CSerialPort& port, std::span<const std::uint8_t> frame);

    void SenderLoop();
    void ReceiveLoop(std::shared_ptr<CSerialPort> port);
    void Reconnect();

    std::mutex watcher_lock_;            // the watcher lock: guards watcher_; a leaf
    LineStateWatcher watcher_;

    const SerialPortRoots roots_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> connected_{false};
    std::atomic<std::int32_t> port_index_{-1};

    mutable std::mutex server_lock_;  // the server lock: guards clients_ and every client's event and pairs
    std::vector<ClientPtr> clients_;  // in registration order

    mutable std::mutex line_lock_;    // the line lock: guards the fields below; OpenPort/ClosePort run under it
    std::vector<SerialPortInfo> ports_;
    std::shared_ptr<CSerialPort> port_;
    std::thread receive_thread_;
    std::uint16_t saved_baud_rate_ = 0xFFFF;
    std::uint16_t saved_port_index_ = 0xFFFF;

    CFrameQueue<FrameBlock> send_queue_;
    // The sender thread's own (framequeue/frame_deadline.h): the latest
    // moment at which the block being sent may reach the relay, shortly
    // before its caller gives up; none for a block without a deadline.
    std::optional<std::int64_t> sending_deadline_;
    CLineCodec codec_{this};
    std::thread sender_thread_;
};

}  // namespace uartgate
