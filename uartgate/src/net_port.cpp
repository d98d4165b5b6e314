/*
 * Carries a serial line over TCP, plain or in TLS, either as raw bytes or with the line settings
 * of RFC 2217. Opening resolves the name, connects, sets up TLS and negotiates, and each wait on
 * the way also watches the caller's cancel event. The finished port then has its own cancel event,
 * which Close signals. One lock guards the socket and TLS session and is held only for single
 * non-blocking tries; a second one keeps whole messages together and is taken before the first.
 * Reading also drives the Telnet side: it answers the far end and counts the confirmations that a
 * sender waits for.
 */
#include "uartgate/net_port.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "uartgate/serial_texts.h"

namespace uartgate {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The system's text for an errno value as part of a sentence.
std::string ErrorWords(int code)
{
    std::string text = SystemErrorText(code);
    // A capital is lowered unless another follows it: "Connection refused" becomes "connection
    // refused", while a word that starts with an abbreviation stays.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] < 'A' || text[1] > 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

int MillisecondsUntil(Clock::time_point deadline)
{
    // Rounded up, so that the last 0.4 ms wait as 1 ms and do not become a busy loop of zero
    // waits. A deadline already past gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

// Waits for events on fd or the cancel event until the deadline: 1 when
// fd is ready, 0 on the deadline, -1 when cancelled.
int WaitReady(int fd, short events, int cancel_fd, Clock::time_point deadline)
{
    short revents = 0;
    if (!WaitForEvents(fd, events, cancel_fd, MillisecondsUntil(deadline), revents))
        return -1;
    return revents != 0 ? 1 : 0;
}

// recv and send on the socket, through TLS where there is a session:
// bytes, 0 at the end of the stream, -1 with errno; wants is what to wait
// for before the next try after EAGAIN.
ssize_t RecvSome(int fd, CTlsSession* tls, std::uint8_t* buffer, std::size_t size, short& wants)
{
    if (tls == nullptr) {
        wants = POLLIN;
        return recv(fd, buffer, size, MSG_DONTWAIT);
    }
    const ssize_t n = tls->Recv(buffer, size);
    // Asked after each try, because TLS may have to write before it can read, and the other way
    // round.
    wants = tls->Wants();
    return n;
}

ssize_t SendSome(int fd, CTlsSession* tls, const std::uint8_t* bytes, std::size_t size, short& wants)
{
    if (tls == nullptr) {
        wants = POLLOUT;
        return send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    const ssize_t n = tls->Send(bytes, size);
    wants = tls->Wants();
    return n;
}

// The reason of a failed recv or send for the user.
std::string IoFault(int error, const CTlsSession* tls)
{
    // EPROTO from a session is taken as a TLS failure, for which the session has a better text
    // than the system.
    return error == EPROTO && tls != nullptr ? "TLS: " + tls->Fault() : ErrorWords(error);
}

// A name lookup (getaddrinfo) on a thread of its own, so that the wait for
// it watches the cancel event. A lookup given up goes on alone and frees
// what it found; the resolver bounds it. (getaddrinfo_a would do the same,
// but its threads are made inside the C library, out of sight of the
// thread sanitizer.)
struct Lookup {
    const int done_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // readable once the lookup has ended
    std::mutex lock;  // guards the three below, set by the lookup's thread; a leaf
    int status = EAI_SYSTEM;
    int system_error = 0;
    addrinfo* result = nullptr;
    // Runs when the last holder lets go: the lookup's thread if the wait was given up, otherwise
    // whichever of the thread and Connect finishes later.
    ~Lookup()
    {
        if (result != nullptr)
            freeaddrinfo(result);
        if (done_fd >= 0)
            close(done_fd);
    }
};

std::shared_ptr<Lookup> Resolve(const NetAddress& address, int cancel_fd, std::string& error)
{
    auto lookup = std::make_shared<Lookup>();
    if (lookup->done_fd < 0) {
        error = address.name + ": " + ErrorWords(errno);
        return nullptr;
    }
    try {
        // The thread owns copies of the host and the port text and a share of the Lookup, because
        // it can outlive both this call and the address.
        std::thread([lookup, host = address.host, service = std::to_string(address.port)] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_NUMERICSERV;
            addrinfo* result = nullptr;
            const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
            {
                std::lock_guard lock(lookup->lock);
                lookup->status = status;
                lookup->system_error = errno;
                lookup->result = result;
            }
            const std::uint64_t one = 1;
            // Written after the results are stored, so a readable done_fd means that they are
            // complete.
            [[maybe_unused]] const auto written = write(lookup->done_fd, &one, sizeof one);
        }).detach();
    } catch (const std::system_error&) {
        // The thread could not be started; the Lookup is freed on return.
        error = address.name + ": the name cannot be looked up";
        return nullptr;
    }
    const int ready = WaitReady(lookup->done_fd, POLLIN, cancel_fd, Clock::now() + CNetPort::kResolveTime);
    if (ready <= 0) {
        error = address.name + (ready == 0 ? ": the name was not found in time" : ": cancelled");
        return nullptr;
    }
    std::lock_guard lock(lookup->lock);
    if (lookup->status != 0) {
        error = address.name + ": " +
                (lookup->status == EAI_SYSTEM ? ErrorWords(lookup->system_error)
                                              : std::string(gai_strerror(lookup->status)));
        return nullptr;
    }
    // The address list lives as long as this pointer, so the caller keeps it while walking the
    // list.
    return lookup;
}

// A connected TCP socket with TCP_NODELAY, or -1 with the reason.
int ConnectOne(const addrinfo& ai, int cancel_fd, int& error)
{
    const int fd = socket(ai.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const int one = 1;
    // Sends small writes at once; otherwise TCP may hold one back until earlier data is
    // acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            error = errno;
            close(fd);
            return -1;
        }
        // The socket is non-blocking, so the connection is still being made here. It becomes
        // writable on success and on failure alike; SO_ERROR tells which.
        const int ready = WaitReady(fd, POLLOUT, cancel_fd, Clock::now() + CNetPort::kConnectTime);
        socklen_t length = sizeof error;
        if (ready <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            // After a timeout or a cancel the socket has no error of its own to report, so one is
            // chosen here. Connect tells the two cases apart by these values.
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0)
                error = ECANCELED;
            close(fd);
            return -1;
        }
    }
    return fd;
}

int Connect(const NetAddress& address, int cancel_fd, std::string& error)
{
    const auto lookup = Resolve(address, cancel_fd, error);
    if (!lookup)
        return -1;
    int last_error = EHOSTUNREACH;
    // Tries the addresses in the resolver's order, each with a full kConnectTime, so a host with
    // three silent addresses takes three times that. Only a cancel ends the loop early; otherwise
    // the error of the last address is the one reported.
    for (const addrinfo* ai = lookup->result; ai != nullptr; ai = ai->ai_next) {
        const int fd = ConnectOne(*ai, cancel_fd, last_error);
        if (fd >= 0)
            return fd;
        if (last_error == ECANCELED)
            break;
    }
    error = address.name + ": " +
            (last_error == ETIMEDOUT ? std::string("no answer within ") +
                                           std::to_string(CNetPort::kConnectTime.count()) + " s"
                                     : ErrorWords(last_error));
    return -1;
}

// The Telnet conversation of Open, before the port is handed out.
class CNegotiation {
public:
    CNegotiation(int fd, CTlsSession* tls, int cancel_fd, const NetAddress& address, telnet::CTelnetCodec& codec)
        : fd_(fd), tls_(tls), cancel_fd_(cancel_fd), address_(address), codec_(codec)
    {
    }

    bool Send(std::span<const std::uint8_t> bytes)
    {
        // One deadline covers the whole message, however many partial sends it takes.
        // CNetPort::SendLocked differs: there each wait has its own limit.
        const auto deadline = Clock::now() + CNetPort::kSendTime;
        while (!bytes.empty()) {
            short wants = POLLOUT;
            const ssize_t n = SendSome(fd_, tls_, bytes.data(), bytes.size(), wants);
            if (n > 0) {
                bytes = bytes.subspan(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return Fail(IoFault(errno, tls_));
            if (WaitReady(fd_, wants, cancel_fd_, deadline) <= 0)
                return Fail("takes no data");
        }
        return true;
    }

    // Reads and answers until done() holds; false on the deadline, a
    // closed connection or the cancel event, with the reason (the deadline's
    // is late_reason).
    template <typename Done>
    bool ReadUntil(Done done, const char* late_reason)
    {
        const auto deadline = Clock::now() + CNetPort::kNegotiateTime;
        // Kept across rounds, so that the next wait is for what the last try asked for.
        short wants = POLLIN;
        while (!done()) {
            // Bytes that the session has already taken off the socket do not make it readable
            // again; waiting for them could last until the deadline.
            if (tls_ == nullptr || !tls_->Pending()) {
                const int ready = WaitReady(fd_, wants, cancel_fd_, deadline);
                if (ready < 0)
                    return Fail("cancelled");
                if (ready == 0)
                    return Fail(late_reason);
            }
            std::uint8_t piece[512];
            const ssize_t n = RecvSome(fd_, tls_, piece, sizeof piece, wants);
            if (n == 0)
                return Fail("the far end closed the connection");
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                return Fail(IoFault(errno, tls_));
            }
            telnet::FeedOutput out;
            // Only replies and answers are used. Line data that arrives during the negotiation is
            // dropped.
            codec_.Feed({piece, static_cast<std::size_t>(n)}, out);
            for (auto& reply : out.replies)
                replies_.push_back(std::move(reply));
            // The codec only composes its answers. They must go out before the next wait, or both
            // ends could wait for each other.
            if (!out.answer.empty() && !Send(out.answer))
                return false;
        }
        return true;
    }

    std::size_t Count(std::uint8_t command) const
    {
        return static_cast<std::size_t>(std::count_if(
            replies_.begin(), replies_.end(), [&](const telnet::ComPortReply& r) { return r.command == command; }));
    }

    // The latest reply to the command, or nullptr. The pointer goes stale when ReadUntil adds
    // further replies.
    const telnet::ComPortReply* Reply(std::uint8_t command) const
    {
        const auto it = std::find_if(replies_.rbegin(), replies_.rend(),
                                     [&](const telnet::ComPortReply& r) { return r.command == command; });
        return it == replies_.rend() ? nullptr : &*it;
    }

    // Keeps the first reason, since later ones tend to be its consequences, and returns false so
    // that a caller can return or assign the result directly.
    bool Fail(const std::string& reason)
    {
        if (error_.empty())
            error_ = address_.name + ": " + reason;
        return false;
    }
    const std::string& error() const { return error_; }

private:
    const int fd_;
    CTlsSession* const tls_;
    const int cancel_fd_;
    const NetAddress& address_;
    telnet::CTelnetCodec& codec_;
    std::vector<telnet::ComPortReply> replies_;
    std::string error_;
};

// The byte order of RFC 2217: 9600 is 0x2580 and gives 00 00 25 80.
std::vector<std::uint8_t> BigEndian(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// A line setting, its value and what the user is told when the far end
// answers another value.
struct LineSetting {
    // The same code marks the request and, in the decoded replies, the answer to it.
    std::uint8_t command;
    std::vector<std::uint8_t> value;
    std::string refusal;
};

// COM port option, line settings, purge; the reason in error on failure.
// confirms: the far end answers a query of its baud rate.
bool SetUpComPort(int fd, CTlsSession* tls, int cancel_fd, const NetAddress& address, std::uint32_t baud_rate,
                  telnet::CTelnetCodec& codec, bool& confirms, std::string& error)
{
    using namespace telnet;
    CNegotiation talk(fd, tls, cancel_fd, address, codec);
    const std::vector<LineSetting> settings{
        {kSetBaudRate, BigEndian(baud_rate), "does not take " + std::to_string(baud_rate) + " baud"},
        {kSetDataSize, {8}, "does not take 8 data bits"},
        {kSetParity, {kParityNone}, "does not take a line without parity"},
        {kSetStopSize, {kStopSizeOne}, "does not take one stop bit"},
    };
    // From here on ok carries the first failure: each later step is skipped once it is false, and
    // the reason stays in talk.
    bool ok = talk.Send(codec.Start(true)) &&
              talk.ReadUntil([&] { return codec.com_port() != ComPortState::Asked; },
                             "no answer to the COM port option (RFC 2217); is it a Telnet port?");
    if (ok && codec.com_port() == ComPortState::Refused)
        ok = talk.Fail("does not take the COM port option (RFC 2217)");
    // All settings go out before any answer is awaited, which costs one round trip instead of
    // four.
    for (const LineSetting& s : settings)
        ok = ok && talk.Send(CTelnetCodec::ComPortMessage(s.command, s.value));
    const std::uint8_t no_flow_control[] = {kControlNoFlowControl};
    ok = ok && talk.Send(CTelnetCodec::ComPortMessage(kSetControl, no_flow_control));
    // The answer to the flow control request is not awaited, because only the entries of settings
    // are checked.
    ok = ok && talk.ReadUntil(
                   [&] {
                       return std::all_of(settings.begin(), settings.end(),
                                          [&](const LineSetting& s) { return talk.Reply(s.command) != nullptr; });
                   },
                   "no answer to the line settings");
    for (const LineSetting& s : settings) {
        // Reply cannot be null here: ok still holds only if every setting was answered. The far
        // end answers with the value in force, so at 9600 baud anything but 00 00 25 80 is a
        // refusal.
        if (ok && talk.Reply(s.command)->value != s.value)
            ok = talk.Fail(s.refusal);
    }
    const std::uint8_t both[] = {kPurgeBoth};
    // Purged after the settings are accepted, so that bytes from before them are discarded.
    ok = ok && talk.Send(CTelnetCodec::ComPortMessage(kPurgeData, both));
    // Whether the far end answers a query of its rate: then each preamble
    // is confirmed by one (CNetPort::WaitSent).
    confirms = false;
    // A rate of 0 asks for the current one and changes nothing. The setting above was already
    // answered once, so a count above 1 means that the query was answered too. A far end that
    // stays silent costs kNegotiateTime and is still accepted, with confirms false.
    if (ok && talk.Send(CTelnetCodec::ComPortMessage(kSetBaudRate, BigEndian(0))))
        confirms = talk.ReadUntil([&] { return talk.Count(kSetBaudRate) > 1; }, "");
    if (!ok)
        error = talk.error();
    return ok;
}

}  // namespace

std::shared_ptr<CNetPort> CNetPort::Open(const NetAddress& address, std::uint32_t baud_rate, int cancel_fd,
                                         const std::string& pinned_certificate, std::string& error)
{
    const int fd = Connect(address, cancel_fd, error);
    if (fd < 0)
        return nullptr;
    // The socket belongs to Open until the constructor takes it, so failures after the connect go
    // through here. An empty reason means that error is already filled in.
    auto fail = [&](const std::string& reason) {
        if (!reason.empty())
            error = address.name + ": " + reason;
        close(fd);
        return nullptr;
    };
    std::unique_ptr<CTlsSession> tls;
    if (address.tls) {
        std::string reason;
        tls = CTlsSession::Connect(fd, address.host, pinned_certificate, cancel_fd, Clock::now() + kConnectTime,
                                   reason);
        if (!tls)
            return fail(reason);
    }
    std::unique_ptr<telnet::CTelnetCodec> codec;
    bool confirms = false;
    // The baud rate is used only in this branch. Raw TCP has no way to pass it on, so the far
    // end's own setting applies.
    if (address.scheme == NetScheme::Rfc2217) {
        codec = std::make_unique<telnet::CTelnetCodec>();
        if (!SetUpComPort(fd, tls.get(), cancel_fd, address, baud_rate, *codec, confirms, error))
            return fail({});
    } else if (!WaitUnlessCancelled(cancel_fd, kRawSettleTime)) {
        return fail("cancelled");
    }
    // The caller's cancel event counts only during Open. The port needs its own, which lives as
    // long as the port does.
    const int own_cancel = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (own_cancel < 0)
        return fail(ErrorWords(errno));
    return std::shared_ptr<CNetPort>(
        new CNetPort(fd, own_cancel, address, std::move(tls), std::move(codec), confirms));
}

// Takes over both descriptors: Close ends fd, the destructor ends cancel_fd.
CNetPort::CNetPort(int fd, int cancel_fd, const NetAddress& address, std::unique_ptr<CTlsSession> tls,
                   std::unique_ptr<telnet::CTelnetCodec> telnet, bool confirms)
    : fd_(fd),
      tls_(std::move(tls)),
      cancel_fd_(cancel_fd),
      address_(address),
      telnet_(std::move(telnet)),
      confirms_(confirms)
{
}

CNetPort::~CNetPort()
{
    Close();
    // Not closed in Close, because a thread that is just being woken may still be polling it.
    close(cancel_fd_);
}

void CNetPort::Close()
{
    {
        std::lock_guard lock(lock_);
        // Makes a second Close harmless, including the one from the destructor.
        if (fd_ < 0)
            return;
        // The session goes before the socket it works on.
        tls_.reset();
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        // Set under the lock that closed the socket. The system may give the same number to a new
        // file, so users check fd_ under lock_ before each send or receive.
        fd_ = -1;
    }
    const std::uint64_t one = 1;
    // Wakes a thread that waits in WaitFor or Pause.
    [[maybe_unused]] const auto written = write(cancel_fd_, &one, sizeof one);
    {
        std::lock_guard lock(confirm_lock_);
        // Set under confirm_lock_, so that WaitConfirmed cannot miss it between its check and its
        // sleep.
        closed_ = true;
    }
    confirmed_.notify_all();
}

bool CNetPort::IsOpen() const
{
    std::lock_guard lock(lock_);
    return fd_ >= 0;
}

std::string CNetPort::HangUpCause() const
{
    std::lock_guard lock(lock_);
    return cause_;
}

void CNetPort::NoteHangUp(const std::string& cause)
{
    std::lock_guard lock(lock_);
    // The first cause stays; a reader and a sender often notice the same loss one after the other.
    if (cause_.empty())
        cause_ = address_.name + ": " + cause;
}

// Polls without lock_, so that Close and the other direction can go on during a long wait. False
// means closed or cancelled; true with revents 0 means that the time ran out.
bool CNetPort::WaitFor(short events, int timeout_ms, short& revents) const
{
    int fd;
    {
        std::lock_guard lock(lock_);
        fd = fd_;
    }
    return fd >= 0 && WaitForEvents(fd, events, cancel_fd_, timeout_ms, revents);
}

CLineTransport::ReadResult CNetPort::Read(std::span<std::uint8_t> buffer, std::size_t& count)
{
    count = 0;
    std::uint8_t piece[1024];
    // The copies below rely on this limit, as decoding must not yield more bytes than were read.
    // The buffer must not be empty: a read of size 0 returns 0, which counts as the end of the
    // stream.
    const std::size_t wanted = std::min(buffer.size(), sizeof piece);
    short wants = POLLIN;
    for (;;) {
        bool pending;
        {
            std::lock_guard lock(lock_);
            pending = tls_ && tls_->Pending();
        }
        short revents = 0;
        // No time limit: an idle line waits here until bytes arrive or Close is called.
        if (!pending && !WaitFor(wants, -1, revents))
            return ReadResult::Cancelled;
        ssize_t n;
        int error;
        std::string fault;
        {
            std::lock_guard lock(lock_);
            if (fd_ < 0)
                return ReadResult::Cancelled;
            n = RecvSome(fd_, tls_.get(), piece, wanted, wants);
            // Saved at once, before other calls can change errno. The text is also made under
            // lock_, because Close destroys the session.
            error = errno;
            if (n < 0)
                fault = IoFault(error, tls_.get());
        }
        if (n == 0) {
            NoteHangUp("the far end closed the connection");
            return ReadResult::HungUp;
        }
        if (n < 0) {
            if (error == EAGAIN || error == EINTR)
                continue;
            NoteHangUp(fault);
            return ReadResult::HungUp;
        }
        // The last try may have asked for POLLOUT on behalf of TLS; after a success the wait is
        // for input again.
        wants = POLLIN;
        const std::span<const std::uint8_t> got(piece, static_cast<std::size_t>(n));
        if (!telnet_) {
            std::copy(got.begin(), got.end(), buffer.begin());
            count = got.size();
            return ReadResult::Data;
        }
        telnet::FeedOutput out;
        // After Open only Read touches the codec's state, so it has no lock. Two threads must not
        // read at the same time.
        telnet_->Feed(got, out);
        if (!out.answer.empty()) {
            // Keeps the answer from landing in the middle of a message that another thread is
            // sending.
            std::lock_guard send(send_lock_);
            SendLocked(out.answer);
        }
        // Every reply about the baud rate counts as a confirmation, because WaitConfirmed asks for
        // the rate.
        const auto rates = std::count_if(out.replies.begin(), out.replies.end(), [](const telnet::ComPortReply& r) {
            return r.command == telnet::kSetBaudRate;
        });
        if (rates > 0) {
            {
                std::lock_guard lock(confirm_lock_);
                confirmations_ += static_cast<std::uint64_t>(rates);
            }
            confirmed_.notify_all();
        }
        if (telnet_->com_port() == telnet::ComPortState::Refused) {
            NoteHangUp("the far end ended the COM port option");
            return ReadResult::HungUp;
        }
        // A piece made up of Telnet commands alone gives no data; the loop then reads on, so Data
        // comes with at least one byte.
        if (!out.data.empty()) {
            std::copy(out.data.begin(), out.data.end(), buffer.begin());
            count = out.data.size();
            return ReadResult::Data;
        }
    }
}

bool CNetPort::Write(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> escaped;
    if (telnet_) {
        // In Telnet a byte 0xFF starts a command, so one in the data must be escaped. The vector
        // is declared outside the block because bytes refers to it until the end.
        telnet::CTelnetCodec::Escape(bytes, escaped);
        bytes = escaped;
    }
    std::lock_guard send(send_lock_);
    return SendLocked(bytes);
}

// The caller holds send_lock_ for the whole message. lock_ is taken for each try only, so Read can
// receive while this waits for room.
bool CNetPort::SendLocked(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        short wants = POLLOUT;
        {
            std::lock_guard lock(lock_);
            if (fd_ < 0)
                return false;
            const ssize_t n = SendSome(fd_, tls_.get(), bytes.data(), bytes.size(), wants);
            if (n > 0) {
                bytes = bytes.subspan(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // Set directly instead of through NoteHangUp, because lock_ is already held here.
                if (cause_.empty())
                    cause_ = address_.name + ": " + IoFault(errno, tls_.get());
                return false;
            }
        }
        short revents = 0;
        // The limit starts anew after each wait, so a slow far end that keeps taking bytes is not
        // given up.
        if (!WaitFor(wants, static_cast<int>(std::chrono::milliseconds(kSendTime).count()), revents))
            return false;
        if (revents == 0) {
            NoteHangUp("takes no data");
            return false;
        }
    }
    return true;
}

void CNetPort::WaitSent(std::size_t /*count*/)
{
    // An answered query shows that the far end has processed the bytes before it, since the stream
    // keeps its order. Without that, only the local send queue can be watched.
    if (confirms_)
        WaitConfirmed();
    else
        WaitLeftMachine();
}

void CNetPort::WaitConfirmed()
{
    // Read before the query goes out, so that a quick answer is not missed: with 3 here and the
    // answer making it 4 before the wait begins, the wait ends at once.
    std::uint64_t before;
    {
        std::lock_guard lock(confirm_lock_);
        before = confirmations_;
    }
    const auto query = telnet::CTelnetCodec::ComPortMessage(telnet::kSetBaudRate, BigEndian(0));
    {
        std::lock_guard send(send_lock_);
        if (!SendLocked(query))
            return;
    }
    std::unique_lock lock(confirm_lock_);
    // The count rises only while another thread is in Read. When the time runs out this returns
    // like a success, as the caller gets no result.
    confirmed_.wait_for(lock, kSendTime, [&] { return closed_ || confirmations_ > before; });
}

void CNetPort::WaitLeftMachine()
{
    const auto deadline = Clock::now() + kSendTime;
    while (Clock::now() < deadline) {
        {
            std::lock_guard lock(lock_);
            // SIOCOUTQNSD counts the bytes that TCP has not sent yet. Those sent but not
            // acknowledged are left out, so this does not wait for the far end.
            int unsent = 0;
            if (fd_ < 0 || ioctl(fd_, SIOCOUTQNSD, &unsent) != 0 || unsent <= 0)
                return;
        }
        short revents = 0;
        // Asks for no events: it serves as a 1 ms sleep that Close can cut short.
        if (!WaitFor(0, 1, revents))
            return;
    }
}

// True only if the full time passed and the port is still open, so a caller can go straight on to
// write.
bool CNetPort::Pause(std::chrono::milliseconds time)
{
    return WaitUnlessCancelled(cancel_fd_, time) && IsOpen();
}

}  // namespace uartgate
