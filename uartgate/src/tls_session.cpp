/*
 * Runs the client end of TLS over a socket that is already connected. Connect sets up certificate
 * checks, puts a non-blocking BIO between OpenSSL and the socket, and repeats the handshake step
 * until it succeeds, fails, is cancelled or runs out of time. Recv and Send then behave much like
 * recv and send: Outcome turns OpenSSL's result into a byte count, 0 for the end, or -1 with
 * errno. OpenSSL's error queue belongs to the thread, so it is cleared before each operation to
 * keep old errors out of the result.
 */
#include "uartgate/tls_session.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "uartgate/line_transport.h"

namespace uartgate {

namespace {

using Clock = std::chrono::steady_clock;

int SocketOf(BIO* bio)
{
    // The descriptor itself is stored in the pointer, not an address; Connect puts it there.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

bool TryAgain(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

int SocketWrite(BIO* bio, const char* data, int size)
{
    // OpenSSL reads these flags to tell "try later" from a real failure, so one left from an
    // earlier call would hide an error.
    BIO_clear_retry_flags(bio);
    // MSG_DONTWAIT makes this one call non-blocking, whatever mode the socket is in.
    const ssize_t n = send(SocketOf(bio), data, static_cast<std::size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && TryAgain(errno))
        BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int SocketRead(BIO* bio, char* data, int size)
{
    BIO_clear_retry_flags(bio);
    const ssize_t n = recv(SocketOf(bio), data, static_cast<std::size_t>(size), MSG_DONTWAIT);
    if (n < 0 && TryAgain(errno))
        BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

long SocketControl(BIO*, int command, long, void*)
{
    // OpenSSL flushes during the handshake and takes 0 as a failure. Nothing is buffered here, so
    // a flush has succeeded at once; other commands are reported as unsupported.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

// OpenSSL's socket BIO writes with write(), which raises SIGPIPE on a
// connection that the far end reset; this one sends with MSG_NOSIGNAL.
// Made once, kept for the process.
BIO_METHOD* SocketMethod()
{
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "vlk socket");
        if (m != nullptr) {
            BIO_meth_set_write(m, SocketWrite);
            BIO_meth_set_read(m, SocketRead);
            BIO_meth_set_ctrl(m, SocketControl);
        }
        return m;
    }();
    return method;
}

std::string OpenSslReason()
{
    // Takes the oldest entry off the queue; 0 means the queue is empty.
    const unsigned long code = ERR_get_error();
    const char* text = code != 0 ? ERR_reason_error_string(code) : nullptr;
    return text != nullptr ? text : "no reason given";
}

bool IsAddress(const std::string& host)
{
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The context of one connection: TLS 1.2 at least, the far end verified
// against the pinned certificate, else the system's CA store.
SSL_CTX* MakeContext(const std::string& pinned, std::string& reason)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) {
        reason = "TLS cannot be set up: " + OpenSslReason();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // A far end that closes without close_notify has ended the stream.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Makes a failed verification end the handshake; a client's default would carry on.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    if (!pinned.empty()) {
        // With a pinned certificate the system's store is not loaded, and a file that cannot be
        // read is an error, not a reason to fall back on that store.
        if (SSL_CTX_load_verify_locations(context, pinned.c_str(), nullptr) == 1) {
            // The pinned certificate is an anchor also where it is no root.
            X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(context), X509_V_FLAG_PARTIAL_CHAIN);
            return context;
        }
        reason = "the pinned certificate " + pinned + " cannot be read";
    } else if (SSL_CTX_set_default_verify_paths(context) == 1) {
        return context;
    } else {
        reason = "the system's certificate store cannot be read";
    }
    SSL_CTX_free(context);
    return nullptr;
}

// Without a pinned certificate the far end's certificate must also name
// the host (its name, or its address).
bool CheckHostName(SSL* ssl, const std::string& host)
{
    // An address is compared with the address entries of the certificate. No server name is sent
    // for it, since that extension carries host names.
    if (IsAddress(host))
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
    SSL_set_tlsext_host_name(ssl, host.c_str());
    // Without this, a valid certificate issued for some other host would pass.
    return SSL_set1_host(ssl, host.c_str()) == 1;
}

std::string HandshakeFailure(SSL* ssl, int result)
{
    // Looked at first because it names the exact fault, such as an expired certificate, where the
    // error queue has just a general entry.
    const long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK)
        return std::string("the far end's certificate is not trusted: ") + X509_verify_cert_error_string(verified);
    const int error = SSL_get_error(ssl, result);
    // Peeks so that the entry stays in the queue for OpenSslReason below.
    if (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)
        return "the far end closed the connection during the TLS handshake";
    return "the TLS handshake failed: " + OpenSslReason();
}

}  // namespace

std::unique_ptr<CTlsSession> CTlsSession::Connect(int fd, const std::string& host,
                                                  const std::string& pinned_certificate, int cancel_fd,
                                                  Clock::time_point deadline, std::string& reason)
{
    ERR_clear_error();
    SSL_CTX* context = MakeContext(pinned_certificate, reason);
    if (context == nullptr)
        return nullptr;
    SSL* ssl = SSL_new(context);
    BIO* bio = SocketMethod() != nullptr ? BIO_new(SocketMethod()) : nullptr;
    if (ssl == nullptr || bio == nullptr) {
        BIO_free(bio);
        SSL_free(ssl);
        SSL_CTX_free(context);
        reason = "TLS cannot be set up: " + OpenSslReason();
        return nullptr;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
    // A BIO of a custom type starts uninitialised, and OpenSSL refuses to read or write through it
    // until this is set.
    BIO_set_init(bio, 1);
    // One BIO serves both directions, and the SSL object now owns it, so it must not be freed
    // separately.
    SSL_set_bio(ssl, bio, bio);
    // From here the session owns the context and the SSL object, and each early return frees both.
    std::unique_ptr<CTlsSession> session(new CTlsSession(context, ssl));
    // Lets a write report part of the data as sent, and lets a repeated write pass the same bytes
    // from another address.
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Must come before the handshake, during which the name is compared.
    if (pinned_certificate.empty() && !CheckHostName(ssl, host)) {
        reason = "TLS cannot be set up: " + OpenSslReason();
        return nullptr;
    }
    for (;;) {
        ERR_clear_error();
        const int result = SSL_connect(ssl);
        if (result == 1)
            return session;
        const int error = SSL_get_error(ssl, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            reason = HandshakeFailure(ssl, result);
            return nullptr;
        }
        // Rounded up, so 0.4 ms left waits 1 ms instead of ending early. A deadline already past
        // gives a wait of 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        short revents = 0;
        if (!WaitForEvents(fd, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, cancel_fd,
                           static_cast<int>(std::max<decltype(left)>(left, 0)), revents)) {
            reason = "cancelled";
            return nullptr;
        }
        if (revents == 0) {
            reason = "no answer to the TLS handshake";
            return nullptr;
        }
    }
}

CTlsSession::~CTlsSession()
{
    // Frees the BIO as well but leaves the socket open, since SocketMethod sets no destroy
    // function.
    SSL_free(ssl_);
    SSL_CTX_free(context_);
}

// Must directly follow the read or write it judges, because SSL_get_error also looks at the
// thread's error queue and errno is used below.
ssize_t CTlsSession::Outcome(int result)
{
    if (result > 0)
        return result;
    switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ:
        // TLS may need to read in order to write and the reverse, so the direction to poll for
        // comes from here and not from the call that was made.
        wants_ = POLLIN;
        errno = EAGAIN;
        return -1;
    case SSL_ERROR_WANT_WRITE:
        wants_ = POLLOUT;
        errno = EAGAIN;
        return -1;
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    case SSL_ERROR_SYSCALL:
        // errno tells the socket's fault; none is an end without close_notify.
        return errno == 0 ? 0 : -1;
    default:
        // The text is kept here because EPROTO alone does not tell the cause.
        fault_ = OpenSslReason();
        errno = EPROTO;
        return -1;
    }
}

ssize_t CTlsSession::Recv(void* buffer, std::size_t size)
{
    ERR_clear_error();
    errno = 0;
    wants_ = POLLIN;
    // OpenSSL takes the size as an int, so a larger buffer is cut to INT32_MAX.
    return Outcome(SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(size, INT32_MAX))));
}

ssize_t CTlsSession::Send(const void* bytes, std::size_t size)
{
    ERR_clear_error();
    errno = 0;
    wants_ = POLLOUT;
    // May return less than size, and the caller sends the rest. After EAGAIN the same bytes must
    // be offered again, as OpenSSL may have encrypted them already.
    return Outcome(SSL_write(ssl_, bytes, static_cast<int>(std::min<std::size_t>(size, INT32_MAX))));
}

bool CTlsSession::Pending() const
{
    // Counts bytes already decrypted. Poll cannot see them on the socket, so a caller that polls
    // without asking here could wait while data is at hand.
    return SSL_pending(ssl_) > 0;
}

}  // namespace uartgate
