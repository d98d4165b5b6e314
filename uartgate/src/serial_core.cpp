#include "uartgate/serial_core.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

#include "framequeue/frame_deadline.h"
#include "framequeue/frame_pipe.h"
#include "platform/bus_callers.h"
#include "uartgate/net_address.h"
#include "uartgate/net_port.h"
#include "uartgate/serial_settings.h"
#include "uartgate/serial_texts.h"

namespace uartgate {

namespace {

constexpr std::size_t kReadPiece = 1024;
// A block must have reached the relay this long before its caller gives
// up: the caller learns of the failure at its deadline, and nothing of the
// block may reach the relay after that.
constexpr std::int64_t kDeadlineGuardNs = 20'000'000;

std::shared_ptr<CLineTransport> OpenLocalPort(const std::string& device, std::uint32_t baud_rate, std::string& error)
{
    CSerialPort::Failure failure;
    auto port = CSerialPort::Open(device, baud_rate, failure);
    if (!port)
        error = failure.step == CSerialPort::Step::Open ? PortOpenFailureText(device, failure.error)
                                                        : FormatText(kTextPortParameters);
    return port;
}

// The line on a device or a network port; nullptr with the reason in error.
std::shared_ptr<CLineTransport> OpenTransport(const std::string& device, std::uint32_t baud_rate, int cancel_fd,
                                              std::string& error)
{
    if (!IsNetPortName(device))
        return OpenLocalPort(device, baud_rate, error);
    const auto address = ParseNetAddress(device, error);
    return address ? CNetPort::Open(*address, baud_rate, cancel_fd, ReadTlsCertificateSetting(), error) : nullptr;
}

}  // namespace

struct CSerialCore::OpenAttempt {
    const int cancel_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~OpenAttempt()
    {
        if (cancel_fd >= 0)
            close(cancel_fd);
    }
    void Cancel() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(cancel_fd, &one, sizeof one);
    }
};

CSerialCore::CSerialCore(SerialPortRoots roots) : roots_(std::move(roots))
{
    // Events of clients that were killed before they could remove them.
    vlk::NamedEvent::RemoveStale();
    sender_thread_ = std::thread(&CSerialCore::SenderLoop, this);
}

CSerialCore::~CSerialCore()
{
    stopping_ = true;
    ClosePort();
    {
        std::lock_guard lock(turn_lock_);  // a sender about to wait sees stopping_
    }
    turn_changed_.notify_all();
    sender_thread_.join();
}

// ---------------------------------------------------------------- the line

void CSerialCore::BuildPortList()
{
    std::vector<CSerialPortInfo> ports = ListPorts(roots_);
    std::lock_guard lock(line_lock_);
    // The open port keeps its device: its index follows it into the new list,
    // where it stays while it is open even when the system no longer lists it.
    if (port_ && saved_port_index_ < ports_.size()) {
        const CSerialPortInfo open = ports_[saved_port_index_];
        auto it =
            std::find_if(ports.begin(), ports.end(), [&](const CSerialPortInfo& p) { return p.device == open.device; });
        if (it == ports.end())
            it = ports.insert(ports.end(), open);
        saved_port_index_ = static_cast<std::uint16_t>(it - ports.begin());
        port_index_ = saved_port_index_;
    }
    ports_ = std::move(ports);
}

std::vector<CSerialPortInfo> CSerialCore::PortList() const
{
    std::lock_guard lock(line_lock_);
    return ports_;
}

bool CSerialCore::OpenPort(std::uint16_t baud_rate, std::uint16_t port_index, std::string& error)
{
    return OpenPortUnless(baud_rate, port_index, std::nullopt, error);
}

bool CSerialCore::OpenPortUnless(std::uint16_t baud_rate, std::uint16_t port_index,
                                 std::optional<std::uint64_t> unless_changed_since, std::string& error)
{
    // One open at a time (a device is opened exclusively): a caller's open
    // ends one under way and waits for it, a reconnection gives way to it.
    std::unique_lock opening(open_lock_, std::defer_lock);
    if (unless_changed_since) {
        if (!opening.try_lock())
            return false;
    } else {
        CancelOpen();
        opening.lock();
    }
    std::string device;
    std::shared_ptr<OpenAttempt> attempt;
    std::uint64_t generation;
    {
        std::lock_guard lock(line_lock_);
        if (unless_changed_since && *unless_changed_since != generation_)
            return false;
        saved_baud_rate_ = baud_rate;
        saved_port_index_ = port_index;
        ClosePortLocked();
        if (port_index >= ports_.size()) {
            error = FormatText(kTextPortIndexOutOfRange);
            return false;
        }
        if (stopping_) {
            error = FormatText(kTextReceiveThread);
            return false;
        }
        device = ports_[port_index].device;
        network_line_ = IsNetPortName(device);
        attempt = open_attempt_ = std::make_shared<OpenAttempt>();
        generation = generation_;
    }
    auto port = OpenTransport(device, baud_rate, attempt->cancel_fd, error);
    std::lock_guard lock(line_lock_);
    if (!port) {
        if (generation != generation_)
            error = FormatText(kTextOpenOvertaken);
        return false;
    }
    return InstallLocked(std::move(port), port_index, generation, IsNetPortName(device), error);
}

bool CSerialCore::InstallLocked(std::shared_ptr<CLineTransport> port, std::uint16_t port_index,
                                std::uint64_t attempt, bool network, std::string& error)
{
    if (attempt != generation_ || stopping_) {
        port->Close();
        error = FormatText(kTextOpenOvertaken);
        return false;
    }
    open_attempt_.reset();
    port_ = port;
    {
        std::lock_guard fault(fault_lock_);
        line_fault_.clear();
    }
    // The index is in place before the news of the connection goes out, so
    // a window told of it shows this port.
    const std::int32_t previous_index = port_index_.exchange(port_index);
    SetConnected(true);
    if (!StartReceiveLocked(port, network)) {
        ClosePortLocked();
        port_index_ = previous_index;
        error = FormatText(kTextReceiveThread);
        return false;
    }
    return true;
}

bool CSerialCore::StartReceiveLocked(const std::shared_ptr<CLineTransport>& port, bool network)
{
    try {
        receive_thread_ = std::thread(&CSerialCore::ReceiveLoop, this, port, network);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void CSerialCore::CancelOpen()
{
    std::lock_guard lock(line_lock_);
    if (!open_attempt_)
        return;
    ++generation_;
    open_attempt_->Cancel();
    open_attempt_.reset();
}

void CSerialCore::ClosePort()
{
    std::lock_guard lock(line_lock_);
    ClosePortLocked();
}

void CSerialCore::ClosePortLocked()
{
    ++generation_;
    if (open_attempt_)
        open_attempt_->Cancel();
    open_attempt_.reset();
    SetConnected(false);
    if (port_)
        port_->Close();
    if (receive_thread_.joinable())
        receive_thread_.join();
    port_.reset();
}

void CSerialCore::SetLineStateWatcher(LineStateWatcher watcher)
{
    std::lock_guard lock(watcher_lock_);
    watcher_ = std::move(watcher);
}

void CSerialCore::SetConnected(bool connected)
{
    // Only a change is reported. The watcher runs under watcher_lock_, from the receive thread or
    // with line_lock_ held, so it must not call PortList, OpenPort or ClosePort.
    if (connected_.exchange(connected) == connected)
        return;
    std::lock_guard lock(watcher_lock_);
    if (watcher_)
        watcher_(connected);
}

std::shared_ptr<CLineTransport> CSerialCore::CurrentPort() const
{
    std::lock_guard lock(line_lock_);
    return port_;
}

void CSerialCore::ReadPortIndex()
{
    port_index_ = ReadPortIndexSetting();
}

bool CSerialCore::WritePortIndex() const
{
    return WritePortIndexSetting(port_index_);
}

std::string CSerialCore::LastLineFault() const
{
    std::lock_guard lock(fault_lock_);
    return line_fault_;
}

void CSerialCore::NoteLineFault(const std::string& fault)
{
    if (fault.empty())
        return;
    std::fprintf(stderr, "uartgate: %s\n", fault.c_str());
    std::lock_guard lock(fault_lock_);
    line_fault_ = fault;
}

void CSerialCore::ReceiveLoop(std::shared_ptr<CLineTransport> port, bool network)
{
    std::array<std::uint8_t, kReadPiece> piece;
    while (connected_) {
        std::size_t count = 0;
        const auto result = port->Read(piece, count);
        if (result == CLineTransport::ReadResult::Cancelled)
            return;
        if (result == CLineTransport::ReadResult::HungUp) {
            // A device that went away is closed, not polled in a loop. A
            // network port stays connected: the next request connects again.
            if (!network)
                SetConnected(false);
            port->Close();
            if (network)
                NoteLineFault(port->HangUpCause());
            return;
        }
        // Decoded here, one hand-over less: DeliverReceived takes only the
        // server lock, which no one holds together with the line lock that
        // ClosePort holds while it joins this thread.
        for (std::size_t i = 0; i < count; ++i)
            codec_.FeedByte(piece[i]);
    }
}

void CSerialCore::SenderLoop()
{
    for (;;) {
        framequeue::FrameBlock block;
        {
            std::unique_lock lock(turn_lock_);
            turn_changed_.wait(lock, [&] { return stopping_ || (!line_busy_ && send_queue_.Count() > 0); });
            if (stopping_)
                return;
            send_queue_.Take(block);
            line_busy_ = true;
        }
        SendOnLine(block);
        GiveTurn();
    }
}

bool CSerialCore::TakeIdleTurn()
{
    std::lock_guard lock(turn_lock_);
    if (stopping_ || line_busy_ || send_queue_.Count() > 0)
        return false;
    line_busy_ = true;
    return true;
}

void CSerialCore::GiveTurn()
{
    bool waiting = false;
    {
        std::lock_guard lock(turn_lock_);
        line_busy_ = false;
        waiting = send_queue_.Count() > 0;
    }
    if (waiting)
        turn_changed_.notify_one();
}

void CSerialCore::Queue(const framequeue::FrameBlock& block)
{
    {
        std::lock_guard lock(turn_lock_);
        send_queue_.Put(block);
    }
    turn_changed_.notify_one();
}

void CSerialCore::SendOnLine(const framequeue::FrameBlock& block)
{
    // A block whose caller has given up is never sent.
    sending_deadline_ = framedeadline::Read(block);
    if (sending_deadline_)
        *sending_deadline_ -= kDeadlineGuardNs;
    if (sending_deadline_ && framedeadline::NowNs() >= *sending_deadline_)
        return;
    if (!codec_.SendBlock(block) && connected_ && !IsNetworkLine())
        Reconnect();
}

bool CSerialCore::IsNetworkLine() const
{
    std::lock_guard lock(line_lock_);
    return network_line_;
}

// Reopens the port with the values of the latest OpenPort. The block that
// failed is not sent again. A port closed meanwhile on purpose stays closed.
void CSerialCore::Reconnect()
{
    std::uint16_t baud_rate;
    std::uint16_t port_index;
    std::uint64_t generation;
    {
        std::lock_guard lock(line_lock_);
        if (!connected_)
            return;
        baud_rate = saved_baud_rate_;
        port_index = saved_port_index_;
        generation = generation_;
    }
    std::string ignored;
    OpenPortUnless(baud_rate, port_index, generation, ignored);
}

std::shared_ptr<CLineTransport> CSerialCore::ReopenNetworkLine()
{
    // An open under way makes the line anew.
    std::unique_lock opening(open_lock_, std::try_to_lock);
    if (!opening)
        return nullptr;
    std::string device;
    std::uint32_t baud_rate;
    std::shared_ptr<OpenAttempt> attempt;
    std::uint64_t generation;
    {
        std::lock_guard lock(line_lock_);
        if (!connected_ || !network_line_ || saved_port_index_ >= ports_.size())
            return nullptr;
        // The receive thread of the connection that went has ended or ends now.
        if (port_)
            port_->Close();
        if (receive_thread_.joinable())
            receive_thread_.join();
        port_.reset();
        device = ports_[saved_port_index_].device;
        baud_rate = saved_baud_rate_;
        attempt = open_attempt_ = std::make_shared<OpenAttempt>();
        generation = generation_;
    }
    std::string error;
    auto port = OpenTransport(device, baud_rate, attempt->cancel_fd, error);
    if (!port) {
        NoteLineFault(error);
        return nullptr;
    }
    std::lock_guard lock(line_lock_);
    if (generation != generation_ || !connected_) {
        port->Close();
        return nullptr;
    }
    open_attempt_.reset();
    if (!StartReceiveLocked(port, true)) {
        port->Close();
        return nullptr;
    }
    port_ = port;
    return port;
}

bool CSerialCore::WriteFrameBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || !connected_)
        return false;
    auto port = CurrentPort();
    const bool network = IsNetworkLine();
    if (network && (!port || !port->IsOpen()))
        port = ReopenNetworkLine();
    if (!port || !port->IsOpen())
        return false;
    if (WritePreamble(*port) && (FrameTooLate(bytes.size()) || WriteFrame(*port, bytes)))
        return true;
    if (network) {
        // The connection is let go; the next request makes a new one.
        port->Close();
        NoteLineFault(port->HangUpCause());
    }
    return false;
}

bool CSerialCore::WriteWithPreamble(CLineTransport& port, std::span<const std::uint8_t> frame)
{
    return WritePreamble(port) && WriteFrame(port, frame);
}

bool CSerialCore::FrameTooLate(std::size_t frame_bytes) const
{
    // The relay takes the frame when its last byte has arrived: that must
    // be in time for its caller, or the frame stays unsent (the line itself
    // is fine). The pause may have taken long.
    if (!sending_deadline_)
        return false;
    const std::uint32_t baud = std::max<std::uint32_t>(LineBaudRate(), 1);
    const std::int64_t byte_time = static_cast<std::int64_t>(frame_bytes) * 10 * 1'000'000'000 / baud;
    return framedeadline::NowNs() + byte_time >= *sending_deadline_;
}

std::uint32_t CSerialCore::LineBaudRate() const
{
    std::lock_guard lock(line_lock_);
    return saved_baud_rate_;
}

bool CSerialCore::WritePreamble(CLineTransport& port)
{
    // The pause is on every exchange's path: the thread that takes it
    // wakes on time.
    UseFineTimerSlack();
    const std::array<std::uint8_t, kPreambleLength> preamble{};
    if (!port.Write(preamble))
        return false;
    port.WaitSent(preamble.size());
    return port.Pause(kPreamblePause);
}

bool CSerialCore::WriteFrame(CLineTransport& port, std::span<const std::uint8_t> frame)
{
    if (!port.Write(frame))
        return false;
    port.WaitSent(frame.size());
    return true;
}

// ------------------------------------------------------------- the clients

namespace {

// A removed client's pipe ends with it: the pipes' reader then lets it go.
void ShutPipe(const CSerialClient& client)
{
    if (client.pipe)
        framepipe::Shut(client.pipe->get());
}

}  // namespace

CSerialCore::ClientPtr CSerialCore::FindClientLocked(std::int32_t id, ClientOwner caller) const
{
    for (const ClientPtr& client : clients_) {
        // Ids are unique, so the first match decides; a wrong owner gets the same answer as an
        // unknown id.
        if (client->id == id)
            return client->owner == caller ? client : nullptr;
    }
    return nullptr;
}

CSerialCore::ClientPtr CSerialCore::FindClient(std::int32_t id, ClientOwner caller) const
{
    std::lock_guard lock(server_lock_);
    return FindClientLocked(id, caller);
}

CSerialCore::ClientPtr CSerialCore::DetachClient(std::int32_t id, ClientOwner caller)
{
    std::lock_guard lock(server_lock_);
    ClientPtr client = FindClientLocked(id, caller);
    if (client) {
        ShutPipe(*client);
        std::erase(clients_, client);
    }
    return client;
}

bool CSerialCore::NewClient(std::int32_t id, std::string name, ClientOwner owner, std::string connection)
{
    if (name.size() > vlk::kMaxBusNameBytes)
        return false;
    std::lock_guard lock(server_lock_);
    const bool taken =
        std::any_of(clients_.begin(), clients_.end(), [&](const ClientPtr& c) { return c->id == id; });
    const auto of_connection = std::count_if(clients_.begin(), clients_.end(),
                                             [&](const ClientPtr& c) { return c->connection == connection; });
    if (taken || static_cast<std::size_t>(of_connection) >= vlk::kMaxRegistrationsPerConnection)
        return false;
    clients_.push_back(std::make_shared<CSerialClient>(id, std::move(name), owner, std::move(connection)));
    return true;
}

void CSerialCore::RemoveClientsOf(const std::string& connection)
{
    if (connection.empty())
        return;
    std::lock_guard lock(server_lock_);
    std::erase_if(clients_, [&](const ClientPtr& c) {
        if (c->connection != connection)
            return false;
        ShutPipe(*c);
        return true;
    });
}

bool CSerialCore::RemoveClient(std::int32_t id, ClientOwner caller)
{
    return DetachClient(id, caller) != nullptr;
}

bool CSerialCore::SetEventName(std::int32_t id, const std::string& event_name, ClientOwner caller)
{
    if (event_name.size() > vlk::kMaxBusNameBytes)
        return false;
    std::lock_guard lock(server_lock_);
    const ClientPtr client = FindClientLocked(id, caller);
    if (!client)
        return false;
    // The same name again keeps the event: closing one that this server
    // created would remove the name that the client may have opened meanwhile.
    if (client->event && client->event->name() == event_name)
        return true;
    client->event.reset();
    client->event = vlk::NamedEvent::CreateOrOpen(event_name);
    return client->event != nullptr;
}

bool CSerialCore::SendFrame(std::int32_t id, const framequeue::FrameBlock& block, ClientOwner caller, Carrier carrier)
{
    // A block the line cannot carry is refused here, never queued: a failed
    // send would reopen the port under every client of the line.
    if (!connected_ || block.length > kMaxSendLength)
        return false;
    {
        std::lock_guard lock(server_lock_);
        const ClientPtr client = FindClientLocked(id, caller);
        if (!client || !client->HasRequestAddress(block.address))
            return false;
    }
    if (carrier == Carrier::CallerWhenIdle && TakeIdleTurn()) {
        SendOnLine(block);
        GiveTurn();
    } else {
        Queue(block);
    }
    return true;
}

bool CSerialCore::AttachPipe(std::int32_t id, std::shared_ptr<const vlk::UniqueFd> pipe, ClientOwner caller)
{
    std::lock_guard lock(server_lock_);
    const ClientPtr client = FindClientLocked(id, caller);
    if (!client)
        return false;
    ShutPipe(*client);
    client->pipe = std::move(pipe);
    return true;
}

bool CSerialCore::ReceiveFrame(std::int32_t id, framequeue::FrameBlock& out, ClientOwner caller)
{
    const ClientPtr client = FindClient(id, caller);
    return client && client->inbound.Take(out);
}

bool CSerialCore::AddMapping(std::int32_t id, std::int32_t request, std::int32_t answer, ClientOwner caller)
{
    std::lock_guard lock(server_lock_);
    const ClientPtr client = FindClientLocked(id, caller);
    if (!client)
        return false;
    const CSerialClient::Pair pair{request, answer};
    // Adding a pair twice succeeds but stores it once, so a single RemMapping removes it.
    if (std::find(client->pairs.begin(), client->pairs.end(), pair) == client->pairs.end())
        client->pairs.push_back(pair);
    return true;
}

bool CSerialCore::RemMapping(std::int32_t id, std::int32_t request, std::int32_t answer, ClientOwner caller)
{
    std::lock_guard lock(server_lock_);
    const ClientPtr client = FindClientLocked(id, caller);
    if (!client)
        return false;
    const auto it = std::find(client->pairs.begin(), client->pairs.end(), CSerialClient::Pair{request, answer});
    if (it == client->pairs.end())
        return false;
    client->pairs.erase(it);
    return true;
}

std::size_t CSerialCore::ClientCount() const
{
    std::lock_guard lock(server_lock_);
    return clients_.size();
}

void CSerialCore::DeliverReceived(const framequeue::FrameBlock& block)
{
    std::lock_guard lock(server_lock_);
    for (const ClientPtr& client : clients_) {
        if (!client->HasAnswerAddress(block.address))
            continue;
        if (client->pipe) {
            // A full pipe drops the block as a full queue would; a broken
            // one is let go, and the client is told by its event again.
            if (framepipe::Send(client->pipe->get(), block) != framepipe::SendResult::Broken)
                continue;
            client->pipe.reset();
        }
        client->inbound.Put(block);
        if (client->event)
            client->event->Set();
    }
}

}  // namespace uartgate
