#pragma once
// A serial port on the network as the line: a TCP connection to a serial
// device server, raw ("tcp://") or Telnet with the COM port control option
// ("rfc2217://", whose line settings this end sets), either also over TLS
// ("tcps://", "rfc2217s://"; uartgate/tls_session.h).
//
// Threads and locks as in CSerialPort: every system call on the socket is
// made under the port lock after a check that it is still open; waits
// (poll) happen outside it and watch a cancel event that Close signals.
// The send lock is held across a whole Write, so that the Telnet answers
// that the reader sends never land inside an escaped sequence; it is taken
// before the port lock. The Telnet state has one user, the reading thread
// (Open's caller before the port is handed out); the TLS session is used
// only under the port lock.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "uartgate/line_transport.h"
#include "uartgate/net_address.h"
#include "uartgate/telnet_codec.h"
#include "uartgate/tls_session.h"

namespace uartgate {

class CNetPort final : public CLineTransport {
public:
    // How long each step of Open may take.
    static constexpr std::chrono::seconds kResolveTime{10};
    static constexpr std::chrono::seconds kConnectTime{5};
    static constexpr std::chrono::seconds kNegotiateTime{3};
    // How long a write may wait for room, and WaitSent for the far end's
    // acknowledgement, before the line counts as gone.
    static constexpr std::chrono::seconds kSendTime{5};
    // How long a raw connection waits before it counts as open: a device
    // server may open its serial port only when a connection comes (ser2net
    // does), and holds what arrives until then; a first preamble held back
    // longer than the frame after it would shorten the pause.
    static constexpr std::chrono::milliseconds kRawSettleTime{100};

    // Resolves the name (without blocking on the resolver: the wait watches
    // cancel_fd), connects with TCP_NODELAY (a raw connection then waits
    // kRawSettleTime) and, for rfc2217, negotiates the
    // COM port option and sets baud rate, 8 data bits, no parity, one stop
    // bit and no flow control, then purges both directions; over TLS after
    // the handshake, which verifies the far end against pinned_certificate
    // (a PEM file) or, where that is empty, the system's CA store. On
    // failure the reason for the user in error ("rfc2217://host:4001:
    // connection refused", "... does not take 19200 baud"). cancel_fd (an
    // eventfd) readable: Open gives up.
    static std::shared_ptr<CNetPort> Open(const NetAddress& address, std::uint32_t baud_rate, int cancel_fd,
                                          const std::string& pinned_certificate, std::string& error);

    ~CNetPort() override;
    CNetPort(const CNetPort&) = delete;
    CNetPort& operator=(const CNetPort&) = delete;

    ReadResult Read(std::span<std::uint8_t> buffer, std::size_t& count) override;
    bool Write(std::span<const std::uint8_t> bytes) override;
    // Bounded by kSendTime: over RFC 2217, until the far end has answered
    // a query of its baud rate sent after the bytes, so it has them (where
    // it answered that query when the port was opened); else until the
    // bytes have left this machine (SIOCOUTQNSD).
    void WaitSent(std::size_t count) override;
    bool Pause(std::chrono::milliseconds time) override;
    void Close() override;
    bool IsOpen() const override;
    std::string HangUpCause() const override;

private:
    CNetPort(int fd, int cancel_fd, const NetAddress& address, std::unique_ptr<CTlsSession> tls,
             std::unique_ptr<telnet::CTelnetCodec> telnet, bool confirms);

    void WaitConfirmed();
    void WaitLeftMachine();

    // Sends all bytes under the send lock's protection (held by the caller).
    bool SendLocked(std::span<const std::uint8_t> bytes);
    // Waits for events on the socket or the cancel event; false when cancelled.
    bool WaitFor(short events, int timeout_ms, short& revents) const;
    void NoteHangUp(const std::string& cause);

    std::mutex send_lock_;     // the send lock: held across one whole Write or Telnet answer
    mutable std::mutex lock_;  // the port lock: guards fd_, tls_ and cause_; innermost
    int fd_;
    std::unique_ptr<CTlsSession> tls_;  // over TLS only
    std::string cause_;
    const int cancel_fd_;  // eventfd, readable once Close ran; lives as long as the object
    const NetAddress address_;
    const std::unique_ptr<telnet::CTelnetCodec> telnet_;  // rfc2217 only; the reader's
    const bool confirms_;  // the far end answers baud rate queries

    std::mutex confirm_lock_;  // the confirmation lock: guards the two below; a leaf
    std::condition_variable confirmed_;
    std::uint64_t confirmations_ = 0;  // baud rate replies read
    bool closed_ = false;
};

}  // namespace uartgate
