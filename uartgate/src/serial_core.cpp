#include "uartgate/serial_core.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "framequeue/frame_pipe.h"
#include "uartgate/serial_settings.h"
#include "uartgate/serial_texts.h"

namespace uartgate {

namespace {

constexpr std::size_t kReadPiece = 1024;

}  // namespace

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
    send_queue_.Abort();
    sender_thread_.join();
}

// ---------------------------------------------------------------- the line

void CSerialCore::BuildPortList()
{
    std::vector<SerialPortInfo> ports = ListServerPorts(roots_);
    std::lock_guard lock(line_lock_);
    // The open port keeps its device: its index follows it into the new list,
    // where it stays while it is open even when the system no longer lists it.
    if (port_ && saved_port_index_ < ports_.size()) {
        const SerialPortInfo open = ports_[saved_port_index_];
        auto it = std::find_if(ports.begin(), ports.end(), [&](const SerialPortInfo& p) { return p.device == open.device; });
        if (it == ports.end())
            it = ports.insert(ports.end(), open);
        saved_port_index_ = static_cast<std::uint16_t>(it - ports.begin());
        port_index_ = saved_port_index_;
    }
    ports_ = std::move(ports);
}

std::vector<SerialPortInfo> CSerialCore::PortList() const
{
    std::lock_guard lock(line_lock_);
    return ports_;
}

bool CSerialCore::OpenPort(std::uint16_t baud_rate, std::uint16_t port_index, std::string& error)
{
    std::lock_guard lock(line_lock_);
    return OpenPortLocked(baud_rate, port_index, error);
}

void CSerialCore::ClosePort()
{
    std::lock_guard lock(line_lock_);
    ClosePortLocked();
}

bool CSerialCore::OpenPortLocked(std::uint16_t baud_rate, std::uint16_t port_index, std::string& error)
{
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
    const std::string& device = ports_[port_index].device;
    CSerialPort::Failure failure;
    auto port = CSerialPort::Open(device, baud_rate, failure);
    if (!port) {
        error = failure.step == CSerialPort::Step::Open ? PortOpenFailureText(device, failure.error)
                                                        : FormatText(kTextPortParameters);
        return false;
    }
    port_ = port;
    // The index is in place before the news of the connection goes out, so
    // a window told of it shows this port.
    const std::int32_t previous_index = port_index_.exchange(port_index);
    SetConnected(true);
    try {
        receive_thread_ = std::thread(&CSerialCore::ReceiveLoop, this, port);
    } catch (const std::system_error&) {
        ClosePortLocked();
        port_index_ = previous_index;
        error = FormatText(kTextReceiveThread);
        return false;
    }
    return true;
}

void CSerialCore::ClosePortLocked()
{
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
    if (connected_.exchange(connected) == connected)
        return;
    std::lock_guard lock(watcher_lock_);
    if (watcher_)
        watcher_(connected);
}

std::shared_ptr<CSerialPort> CSerialCore::CurrentPort() const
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

void CSerialCore::ReceiveLoop(std::shared_ptr<CSerialPort> port)
{
    std::array<std::uint8_t, kReadPiece> piece;
    while (connected_) {
        std::size_t count = 0;
        const auto result = port->Read(piece, count);
        if (result == CSerialPort::ReadResult::Cancelled)
            return;
        if (result == CSerialPort::ReadResult::HungUp) {
            // A device that went away is closed, not polled in a loop.
            SetConnected(false);
            port->Close();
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
    while (!stopping_) {
        FrameBlock block;
        if (!send_queue_.TakeWaiting(block))
            continue;
        if (!codec_.SendBlock(block) && connected_)
            Reconnect();
    }
}

// Reopens the port with the values of the latest OpenPort. The block that
// failed is not sent again. A port closed meanwhile on purpose stays closed.
void CSerialCore::Reconnect()
{
    std::lock_guard lock(line_lock_);
    if (!connected_)
        return;
    std::string ignored;
    OpenPortLocked(saved_baud_rate_, saved_port_index_, ignored);
}

bool CSerialCore::WriteFrameBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || !connected_)
        return false;
    const auto port = CurrentPort();
    return port && port->IsOpen() && WriteWithPreamble(*port, bytes);
}

bool CSerialCore::WriteWithPreamble(CSerialPort& port, std::span<const std::uint8_t> frame)
{
    const std::array<std::uint8_t, kPreambleLength> preamble{};
    if (!port.Write(preamble))
        return false;
    port.WaitSent(preamble.size());
    if (!port.Pause(kPreamblePause) || !port.Write(frame))
        return false;
    port.WaitSent(frame.size());
    return true;
}

// ------------------------------------------------------------- the clients

CSerialCore::ClientPtr CSerialCore::FindClientLocked(std::int32_t id, ClientOwner caller) const
{
    for (const ClientPtr& client : clients_) {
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
    if (client)
        std::erase(clients_, client);
    return client;
}

bool CSerialCore::NewClient(std::int32_t id, std::string name, ClientOwner owner, std::string connection)
{
    std::lock_guard lock(server_lock_);
    const bool taken =
        std::any_of(clients_.begin(), clients_.end(), [&](const ClientPtr& c) { return c->id == id; });
    if (taken)
        return false;
    clients_.push_back(std::make_shared<CSerialClient>(id, std::move(name), owner, std::move(connection)));
    return true;
}

void CSerialCore::RemoveClientsOf(const std::string& connection)
{
    if (connection.empty())
        return;
    std::lock_guard lock(server_lock_);
    std::erase_if(clients_, [&](const ClientPtr& c) { return c->connection == connection; });
}

bool CSerialCore::RemoveClient(std::int32_t id, ClientOwner caller)
{
    return DetachClient(id, caller) != nullptr;
}

bool CSerialCore::SetEventName(std::int32_t id, const std::string& event_name, ClientOwner caller)
{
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

bool CSerialCore::SendFrame(std::int32_t id, const FrameBlock& block, ClientOwner caller)
{
    if (!connected_)
        return false;
    std::lock_guard lock(server_lock_);
    const ClientPtr client = FindClientLocked(id, caller);
    if (!client || !client->HasRequestAddress(block.address))
        return false;
    send_queue_.Put(block);
    return true;
}

bool CSerialCore::AttachPipe(std::int32_t id, std::shared_ptr<const vlk::UniqueFd> pipe, ClientOwner caller)
{
    std::lock_guard lock(server_lock_);
    const ClientPtr client = FindClientLocked(id, caller);
    if (!client)
        return false;
    client->pipe = std::move(pipe);
    return true;
}

bool CSerialCore::ReceiveFrame(std::int32_t id, FrameBlock& out, ClientOwner caller)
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

void CSerialCore::DeliverReceived(const FrameBlock& block)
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
