#pragma once
// The one server object of the serial line server: its clients and its line.
//
// Threads: the sender thread (send queue -> codec -> WriteFrameBytes,
// reconnecting after a failed send, and for a network port reconnecting
// when a request finds its connection gone) runs from construction until
// destruction; the receive thread (port -> codec -> DeliverReceived) runs
// while a port is open, one at a time, so the decoder's state has one user. Callers (the
// automation object, the window) use the public methods from one thread.
//
// SendFrame and AttachPipe may also be called from the frame pipes' reader
// thread (CFramePipes). There SendFrame writes the block to the line itself
// when the line is idle (no block being sent, none queued), as the sender
// thread would, and queues it otherwise: one hand-over less on an exchange.
// One block is on the line at a time, whichever thread writes it (the
// line's turn); blocks that wait go in the order they came.
//
// Locks, in the order they may be taken:
//   open lock -> line lock (an open holds the open lock throughout, the
//     line lock only before and after the wait for the device or network)
//   encoder lock (CLineCodec) -> open lock -> line lock -> port lock
//   line lock -> watcher lock (held only to call the line state watcher)
//   line lock -> fault lock (a leaf: the network port's last fault)
//   turn lock -> send queue's guard (the turn lock is held only to take
//     or give the line's turn, never while a block is written)
//   server lock: never held together with any of the others
// and the queues' guards, each held only to copy one element. No thread
// waits for another thread while it holds a lock that thread takes: the
// receive thread, which ClosePort joins under the line lock, takes only the
// port lock and the server lock (never held with the line lock). Opening a
// line (a network connection may take seconds) happens without any lock;
// the line lock is taken before and after, and an open that was overtaken
// by a newer OpenPort or ClosePort meanwhile is closed again.

#include <atomic>
#include <condition_variable>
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
#include "uartgate/line_transport.h"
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
    // On a network port "sent" is "acknowledged by the far end's TCP", so
    // no buffer of the network can shorten the pause.
    static bool WriteWithPreamble(CLineTransport& port, std::span<const std::uint8_t> frame);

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
    std::vector<CSerialPortInfo> PortList() const;

    // Opens the port at index of the port list: a device, or a network
    // serial port (uartgate/net_address.h). On failure the port is closed
    // and error holds the text for the user (messages 107 to 110, or the
    // network's reason). Waits for a slow network without holding a lock;
    // ClosePort, or another OpenPort, from another thread ends the wait.
    bool OpenPort(std::uint16_t baud_rate, std::uint16_t port_index, std::string& error);
    void ClosePort();
    bool IsPortOpen() const { return connected_; }
    // An OpenPort under way on another thread gives up (false, message 121);
    // an open line stays open.
    void CancelOpen();

    // Told whenever the line becomes connected or not connected: OpenPort,
    // ClosePort, a device that hung up, a reconnect after a failed send.
    // Called on the thread that made the change (the caller's, the receive
    // or the sender thread), sometimes with the line lock held: it may only
    // post the news elsewhere. An empty watcher stops the calls; once set
    // returns, the previous watcher is not called any more.
    using LineStateWatcher = std::function<void(bool connected)>;
    void SetLineStateWatcher(LineStateWatcher watcher);

    // A network port's fault while connected (a reset, a refused
    // reconnection, ...): the reason for the user, also written to stderr.
    // The line stays connected; the next request connects again. Empty
    // while none happened since the line was connected.
    std::string LastLineFault() const;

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
    // Who writes a block that SendFrame takes: the sender thread, or the
    // calling thread itself when the line is idle (the frame pipes' reader,
    // which may wait out a whole exchange's write; never the thread that
    // serves the bus).
    enum class Carrier { SenderThread, CallerWhenIdle };
    // Takes the block for the line when the port is open and one of the
    // client's pairs has its frame address as request address; true then,
    // also when the queue was full and the block was dropped, and when its
    // caller had given up (it is not sent).
    bool SendFrame(std::int32_t id, const framequeue::FrameBlock& block, ClientOwner caller,
                   Carrier carrier = Carrier::SenderThread);
    // Frames for the client go to the pipe from now on (framequeue/frame_pipe.h),
    // until it breaks; then to its queue and event again. False for an
    // unknown client. Safe from any thread, as SendFrame is.
    bool AttachPipe(std::int32_t id, std::shared_ptr<const vlk::UniqueFd> pipe, ClientOwner caller);
    // Takes the oldest block received for the client, without waiting.
    bool ReceiveFrame(std::int32_t id, framequeue::FrameBlock& out, ClientOwner caller);
    bool AddMapping(std::int32_t id, std::int32_t request, std::int32_t answer, ClientOwner caller);
    bool RemMapping(std::int32_t id, std::int32_t request, std::int32_t answer, ClientOwner caller);
    std::size_t ClientCount() const;

private:
    using ClientPtr = std::shared_ptr<CSerialClient>;

    // CLineSink: called by the codec.
    void DeliverReceived(const framequeue::FrameBlock& block) override;
    bool WriteFrameBytes(std::span<const std::uint8_t> bytes) override;

    // Under the server lock. A record handed out stays valid while the
    // holder keeps it, also when it is removed from the list meanwhile.
    ClientPtr FindClientLocked(std::int32_t id, ClientOwner caller) const;
    ClientPtr FindClient(std::int32_t id, ClientOwner caller) const;
    ClientPtr DetachClient(std::int32_t id, ClientOwner caller);

    // An open under way, which a newer open or ClosePort ends through its
    // cancel event (an eventfd).
    struct OpenAttempt;

    // OpenPort, which does nothing (false) when unless_changed_since is
    // given and the line was opened or closed since that generation.
    bool OpenPortUnless(std::uint16_t baud_rate, std::uint16_t port_index,
                        std::optional<std::uint64_t> unless_changed_since, std::string& error);

    // Under the line lock.
    void ClosePortLocked();
    std::shared_ptr<CLineTransport> CurrentPort() const;
    // Installs an opened line and starts its receive thread; false, with
    // the line closed, when the attempt was overtaken or no thread starts.
    bool InstallLocked(std::shared_ptr<CLineTransport> port, std::uint16_t port_index, std::uint64_t attempt,
                       bool network, std::string& error);
    // Starts the receive thread of the port; false when no thread starts.
    bool StartReceiveLocked(const std::shared_ptr<CLineTransport>& port, bool network);

    // The sender thread's new connection to the network port of the line,
    // nullptr when it fails (its reason kept as the line's fault).
    std::shared_ptr<CLineTransport> ReopenNetworkLine();
    void NoteLineFault(const std::string& fault);

    // Sets the connected flag and tells the watcher when it changed.
    void SetConnected(bool connected);

    // The two halves of WriteWithPreamble: the preamble and the pause, then the frame.
    static bool WritePreamble(CLineTransport& port);
    static bool WriteFrame(CLineTransport& port, std::span<const std::uint8_t> frame);
    // Whether a frame of so many bytes, written now, would reach the relay
    // too late for the block being sent. The holder of the line's turn.
    bool FrameTooLate(std::size_t frame_bytes) const;
    // The rate of the line last opened (line lock).
    std::uint32_t LineBaudRate() const;

    void SenderLoop();
    // The line's turn: true when the caller now holds it (the line was idle,
    // no block queued); GiveTurn hands it back and wakes the sender thread
    // for what was queued meanwhile.
    bool TakeIdleTurn();
    void GiveTurn();
    void Queue(const framequeue::FrameBlock& block);
    // Writes the block to the line unless its caller has given up. The
    // holder of the line's turn only.
    void SendOnLine(const framequeue::FrameBlock& block);
    void ReceiveLoop(std::shared_ptr<CLineTransport> port, bool network);
    void Reconnect();
    bool IsNetworkLine() const;

    std::mutex watcher_lock_;            // the watcher lock: guards watcher_; a leaf
    LineStateWatcher watcher_;

    const SerialPortRoots roots_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> connected_{false};
    std::atomic<std::int32_t> port_index_{-1};

    mutable std::mutex server_lock_;  // the server lock: guards clients_ and every client's event and pairs
    std::vector<ClientPtr> clients_;  // in registration order

    std::mutex open_lock_;            // the open lock: held across one whole open, the network's wait included
    mutable std::mutex line_lock_;    // the line lock: guards the fields below; ClosePort runs under it
    std::vector<CSerialPortInfo> ports_;
    std::shared_ptr<CLineTransport> port_;
    std::thread receive_thread_;
    bool network_line_ = false;                // port_ (or the line to reopen) is a network port
    std::uint64_t generation_ = 0;             // counts opens and closes: an open overtaken sees it changed
    std::shared_ptr<OpenAttempt> open_attempt_;  // the open under way without the lock, if any

    mutable std::mutex fault_lock_;  // the fault lock: guards line_fault_; a leaf
    std::string line_fault_;
    std::uint16_t saved_baud_rate_ = 0xFFFF;
    std::uint16_t saved_port_index_ = 0xFFFF;

    std::mutex turn_lock_;                 // the turn lock: guards line_busy_ and what waits in send_queue_
    std::condition_variable turn_changed_;  // a block queued, the turn given back, or stopping
    bool line_busy_ = false;               // a thread holds the line's turn and writes a block
    framequeue::CFrameQueue<framequeue::FrameBlock> send_queue_;
    // The turn holder's own (framequeue/frame_deadline.h): the latest
    // moment at which the block being sent may reach the relay, shortly
    // before its caller gives up; none for a block without a deadline.
    std::optional<std::int64_t> sending_deadline_;
    CLineCodec codec_{this};
    std::thread sender_thread_;
};

}  // namespace uartgate
