#pragma once
// TLS (OpenSSL) on a connected non-blocking socket, for the network serial
// ports rfc2217s:// and tcps://. The far end's certificate is verified
// against the system's CA store with its host name or address checked, or,
// where a certificate is pinned (a PEM file named in the settings), against
// that certificate alone: the far end must present it or one it signed. A
// failed verification is refused with its reason.
//
// Not thread-safe: its user (CNetPort) calls it under its port lock. The
// socket stays its user's; the session never closes it. No SIGPIPE: the
// bytes go through send and recv with MSG_NOSIGNAL.

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

struct ssl_st;
struct ssl_ctx_st;

namespace uartgate {

class CTlsSession {
public:
    // The handshake on fd until the deadline or cancel_fd (an eventfd) is
    // readable; nullptr with the reason ("the far end's certificate is not
    // trusted: self-signed certificate").
    static std::unique_ptr<CTlsSession> Connect(int fd, const std::string& host, const std::string& pinned_certificate,
                                                int cancel_fd, std::chrono::steady_clock::time_point deadline,
                                                std::string& reason);
    ~CTlsSession();
    CTlsSession(const CTlsSession&) = delete;
    CTlsSession& operator=(const CTlsSession&) = delete;

    // As recv and send on a non-blocking socket: bytes, 0 at the end of the
    // stream, -1 with errno (EAGAIN: again once Wants() is ready on the
    // socket; EPROTO: a TLS fault, its reason in Fault()).
    ssize_t Recv(void* buffer, std::size_t size);
    ssize_t Send(const void* bytes, std::size_t size);
    short Wants() const { return wants_; }
    // Bytes decrypted already, which no poll on the socket announces.
    bool Pending() const;
    const std::string& Fault() const { return fault_; }

private:
    CTlsSession(ssl_ctx_st* context, ssl_st* ssl) : context_(context), ssl_(ssl) {}
    // The outcome of an SSL call that returned result.
    ssize_t Outcome(int result);

    ssl_ctx_st* const context_;
    ssl_st* const ssl_;
    short wants_ = POLLIN;
    std::string fault_;
};

}  // namespace uartgate
