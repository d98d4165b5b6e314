#include "framehub/hub_core.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include <malloc.h>

#include "dbus/bus_frame.h"
#include "framequeue/frame_pipe.h"
#include "platform/bus_callers.h"
#include "platform/events.h"

namespace framehub {

namespace {

// The text of a failed listing of the stored mappings.
std::string EnumerationFailureText(vlk::RegStatus status)
{
    char text[128];
    // A status with the value 5 gives "5 RegEnumValue", a line break and "Registry 1091".
    std::snprintf(text, sizeof text, "%u %s\n%s %u", static_cast<unsigned>(status), "RegEnumValue", "Registry", 1091u);
    return text;
}

// How many registrations must have gone before the hub gives memory back:
// many while others are left, a few when none is left.
constexpr std::size_t kTrimAfterMany = 256;
constexpr std::size_t kTrimAfterLast = 16;

template <typename Record>
Record* FindOwned(const CRegistrationTable<Record>& table, const Caller& caller, std::int32_t id)
{
    Record* record = table.Find(id);
    return record && record->owner().pid == caller.pid ? record : nullptr;
}

}  // namespace

CHubCore::CHubCore(CHubSettings settings, CHubHost& host)
    : host_(host),
      context_{settings.hub_id, std::move(settings.hub_name), settings.timing, this, &host},
      store_([&host](const std::string& text) { host.ShowMessage("", text); }),
      distribution_([this] {
          std::lock_guard lock(lock_);
          DeliverQueuedLocked();
      })
{
}

CHubCore::~CHubCore()
{
    Shutdown();
}

bool CHubCore::Initialise()
{
    std::lock_guard lock(lock_);
    // Events of clients that were killed before they could remove them.
    vlk::NamedEvent::RemoveStale();
    try {
        default_mapping_ = store_.ReadDefault();
        servers_ = BuildServerTable(context_);
        CDispatchConnection asking("", DispatchLayout::None, context_.timing);
        asking.KeepActivatableNames();
        for (auto& server : servers_)
            server->ResolveClsid(asking);
        distribution_.Start();
    } catch (const std::exception&) {  // no memory, or no thread
        servers_.clear();
        return false;
    }
    return true;
}

void CHubCore::Shutdown()
{
    {
        std::lock_guard lock(lock_);
        for (auto& client : clients_)
            client->AttachTo(nullptr);
        clients_.Clear();
        for (auto& server : servers_) {
            server->Stop();
            server.reset();
        }
        servers_.clear();
    }
    distribution_.Stop();
    store_.Flush();
}

void CHubCore::DeliverLocked(const framequeue::TaggedAnswer& answer)
{
    for (const auto& client : clients_) {
        if (client->server_index() == answer.server_index && client->WantsAnswer(answer.block.address))
            client->Deliver(answer.block);
    }
    for (const auto& monitor : monitors_) {
        if (monitor->Matches(answer.block.address))
            monitor->Deliver(answer.block);
    }
}

void CHubCore::DeliverQueuedLocked()
{
    framequeue::TaggedAnswer answer;
    while (distribution_.Take(answer))
        DeliverLocked(answer);
}

bool CHubCore::PutAnswer(const framequeue::TaggedAnswer& answer)
{
    // The receive worker hands the answer out itself when the hub lock is
    // free, one hand-over less, and the distribution thread is not woken.
    // It never waits for the lock: the main thread may hold it while it
    // stops this very worker; then the answer waits in the queue for the
    // distribution thread. Queued answers go first, so answers keep their
    // order (those of one server) whichever thread delivers.
    std::unique_lock lock(lock_, std::try_to_lock);
    if (!lock.owns_lock())
        return distribution_.Put(answer);
    DeliverQueuedLocked();
    DeliverLocked(answer);
    return true;
}

CHubClient* CHubCore::FindClient(const Caller& caller, std::int32_t id) const
{
    return FindOwned(clients_, caller, id);
}

CHubMonitor* CHubCore::FindMonitor(const Caller& caller, std::int32_t id) const
{
    return FindOwned(monitors_, caller, id);
}

// Gives null for an index out of range and also while the table is not complete, as before
// Initialise or after Shutdown. Callers hand the null on to AttachTo, which leaves the client
// unattached.
CServerWorker* CHubCore::FindServer(int index) const
{
    std::lock_guard lock(lock_);
    if (!IsServerIndex(index) || servers_.size() != static_cast<std::size_t>(kServerCount))
        return nullptr;
    return servers_[static_cast<std::size_t>(index)].get();
}

// The hub stays locked until the returned object goes. The mutex is recursive, so the holding
// thread can still call the other methods.
std::unique_lock<std::recursive_mutex> CHubCore::Lock() const
{
    return std::unique_lock(lock_);
}

// Returns copies, which the caller can use after the lock is gone.
std::vector<CClientView> CHubCore::Clients() const
{
    std::lock_guard lock(lock_);
    std::vector<CClientView> views;
    for (const auto& client : clients_)
        views.push_back({client->id(), client->name(), client->server_index(), client->Entries()});
    return views;
}

std::size_t CHubCore::ClientCount() const
{
    std::lock_guard lock(lock_);
    return clients_.size();
}

std::size_t CHubCore::MonitorCount() const
{
    std::lock_guard lock(lock_);
    return monitors_.size();
}

bool CHubCore::ChangeableMapping() const
{
    std::lock_guard lock(lock_);
    return changeable_mapping_;
}

// Called with the lock held and only after a removal, so the host hears of a hub that has become
// empty, not of one that has yet to get its first client.
void CHubCore::CheckLastRegistration()
{
    if (clients_.empty() && monitors_.empty())
        host_.LastRegistrationLeft();
}

bool CHubCore::MayRegisterLocked(const Caller& caller, const std::string& name) const
{
    return name.size() <= vlk::kMaxBusNameBytes &&
           clients_.CountOf(caller.bus_name) + monitors_.CountOf(caller.bus_name) <
               vlk::kMaxRegistrationsPerConnection;
}

bool CHubCore::CDNewClient(const Caller& caller, std::int32_t id, const std::string& name)
{
    std::lock_guard lock(lock_);
    if (clients_.Find(id) || !MayRegisterLocked(caller, name))
        return false;
    CHubClient* client = clients_.Add(std::make_unique<CHubClient>(name, id, caller));
    most_since_trim_ = std::max(most_since_trim_, clients_.size() + monitors_.size());
    client->AttachTo(FindServer(store_.ServerFor(name, default_mapping_)));
    host_.Refresh();
    return true;
}

void CHubCore::DropClient(CHubClient* client)
{
    // Withdraws every entry from the server the client was attached to.
    client->AttachTo(nullptr);
    clients_.Erase(client);
    TrimAfterRemovals();
}

void CHubCore::DropMonitor(CHubMonitor* monitor)
{
    monitors_.Erase(monitor);
    TrimAfterRemovals();
}

void CHubCore::TrimAfterRemovals()
{
    // The allocator keeps what small records freed; once many went and a
    // quarter of the most are left, or the last of some went, that room
    // goes back at once.
    const std::size_t now = clients_.size() + monitors_.size();
    const bool many_went = most_since_trim_ - now >= kTrimAfterMany && now <= most_since_trim_ / 4;
    const bool last_of_many = now == 0 && most_since_trim_ >= kTrimAfterLast;
    if (!many_went && !last_of_many)
        return;
    clients_.Compact();
    monitors_.Compact();
    ::malloc_trim(0);
    most_since_trim_ = now;
}

bool CHubCore::CDRemClient(const Caller& caller, std::int32_t id)
{
    std::lock_guard lock(lock_);
    CHubClient* client = FindClient(caller, id);
    if (!client)
        return false;
    DropClient(client);
    host_.Refresh();
    CheckLastRegistration();
    return true;
}

bool CHubCore::CDAddMapping(const Caller& caller, std::int32_t id, std::int32_t request, std::int32_t answer,
                            const std::string& destination, const std::string& comm_type)
{
    std::lock_guard lock(lock_);
    CHubClient* client = FindClient(caller, id);
    if (!client)
        return false;
    // The order here is that of CMappingEntry, not of the parameters. True means that the entry
    // was recorded; the server's own answer is not reported.
    client->AddEntry({destination, comm_type, request, answer});
    host_.Refresh();
    return true;
}

bool CHubCore::CDRemMapping(const Caller& caller, std::int32_t id, std::int32_t request, std::int32_t answer)
{
    std::lock_guard lock(lock_);
    CHubClient* client = FindClient(caller, id);
    if (!client)
        return false;
    // A pair that is not mapped is ignored, so the call still returns true.
    client->RemoveEntry(request, answer);
    host_.Refresh();
    return true;
}

bool CHubCore::CDSetEventName(const Caller& caller, std::int32_t id, const std::string& event_name)
{
    std::lock_guard lock(lock_);
    CHubClient* client = FindClient(caller, id);
    return client && event_name.size() <= vlk::kMaxBusNameBytes && client->SetEventName(event_name);
}

bool CHubCore::CDSendFrame(const Caller& caller, std::int32_t id, std::uint16_t type_word,
                           std::span<const std::uint8_t> bytes)
{
    // Decoded before the lock is taken. A frame that cannot be decoded is refused here and does
    // not reach the monitors either.
    const auto block = vlkbus::FrameFromBus(type_word, bytes);
    if (!block)
        return false;
    std::lock_guard lock(lock_);
    return RouteLocked(caller, id, *block);
}

bool CHubCore::SendPipedFrame(const Caller& caller, std::int32_t id, const framequeue::FrameBlock& block)
{
    std::lock_guard lock(lock_);
    return RouteLocked(caller, id, block);
}

bool CHubCore::RouteLocked(const Caller& caller, std::int32_t id, const framequeue::FrameBlock& block)
{
    CHubClient* client = FindClient(caller, id);
    const bool routed = client && client->Route(block);
    // Monitors see every frame handed in, routed or not.
    OfferToMonitors(block);
    return routed;
}

void CHubCore::OfferToMonitors(const framequeue::FrameBlock& block)
{
    for (const auto& monitor : monitors_) {
        if (monitor->Matches(block.address))
            monitor->Deliver(block);
    }
}

bool CHubCore::CDReceiveFrame(const Caller& caller, std::int32_t id, framequeue::FrameBlock& out)
{
    std::lock_guard lock(lock_);
    CHubClient* client = FindClient(caller, id);
    return client && client->Take(out);
}

vlk::UniqueFd CHubCore::CDOpenFramePipe(const Caller& caller, std::int32_t id,
                                       std::shared_ptr<const vlk::UniqueFd> requests)
{
    std::lock_guard lock(lock_);
    CHubClient* client = FindClient(caller, id);
    if (!client)
        return vlk::UniqueFd();
    const auto [near_end, far_end] = framepipe::MakePair();
    if (near_end < 0)
        return vlk::UniqueFd();
    client->SetPipes(std::make_shared<const vlk::UniqueFd>(near_end), std::move(requests));
    return vlk::UniqueFd(far_end);
}

bool CHubCore::MonitorNewClient(const Caller& caller, std::int32_t id, const std::string& name)
{
    std::lock_guard lock(lock_);
    if (monitors_.Find(id) || !MayRegisterLocked(caller, name))
        return false;
    monitors_.Add(std::make_unique<CHubMonitor>(name, id, caller));
    most_since_trim_ = std::max(most_since_trim_, clients_.size() + monitors_.size());
    host_.Refresh();
    return true;
}

bool CHubCore::MonitorRemClient(const Caller& caller, std::int32_t id)
{
    std::lock_guard lock(lock_);
    CHubMonitor* monitor = FindMonitor(caller, id);
    if (!monitor)
        return false;
    DropMonitor(monitor);
    host_.Refresh();
    CheckLastRegistration();
    return true;
}

bool CHubCore::MonitorStartMonitoring(const Caller& caller, std::int32_t id, std::int32_t address1,
                                      std::int32_t address2)
{
    std::lock_guard lock(lock_);
    CHubMonitor* monitor = FindMonitor(caller, id);
    return monitor && monitor->Start(address1, address2);
}

bool CHubCore::MonitorStop(const Caller& caller, std::int32_t id)
{
    std::lock_guard lock(lock_);
    CHubMonitor* monitor = FindMonitor(caller, id);
    if (!monitor)
        return false;
    monitor->Stop();
    return true;
}

bool CHubCore::MonitorSetEventName(const Caller& caller, std::int32_t id, const std::string& event_name)
{
    std::lock_guard lock(lock_);
    CHubMonitor* monitor = FindMonitor(caller, id);
    return monitor && event_name.size() <= vlk::kMaxBusNameBytes && monitor->SetEventName(event_name);
}

bool CHubCore::MonitorReceiveFrame(const Caller& caller, std::int32_t id, framequeue::FrameBlock& out)
{
    std::lock_guard lock(lock_);
    CHubMonitor* monitor = FindMonitor(caller, id);
    return monitor && monitor->Take(out);
}

// Sets the default in memory first and then stores it; the caller must hold lock_. default_stored_
// keeps the result of the write, so that SetDefaultMapping can tell a stored default from one that
// holds for this run only.
bool CHubCore::SetDefault(std::int32_t index)
{
    default_mapping_ = index;
    default_stored_ = store_.WriteDefault(index);
    // Clients attached now stay where they are; the new default applies
    // when a name registers next.
    if (const auto status = store_.StoreForUnpinned(index); status != vlk::RegStatus::Ok)
        host_.ShowMessage(vlk::RegStatusText(status), EnumerationFailureText(status));
    return default_stored_;
}

bool CHubCore::SetDefaultMapping(std::int16_t index)
{
    if (!IsServerIndex(index))
        return false;
    std::lock_guard lock(lock_);
    // Repeating a stored default does nothing. If index 3 is current but its write failed, asking
    // for 3 again tries the write once more.
    if (index == default_mapping_ && default_stored_)
        return true;
    // Read before SetDefault overwrites it; the checks below need the old value.
    const std::int32_t previous = default_mapping_;
    // The hub follows the new default even when it cannot be stored; the
    // caller learns that it holds for this run only.
    const bool stored = SetDefault(index);
    if (index != previous) {
        host_.Refresh();
        // Only the step from no default to a first one hides the window, not a change from one
        // server to another.
        if (previous == kNoServerIndex)
            host_.HideMainWindow();
    }
    return stored;
}

void CHubCore::FlushStoredMappings()
{
    store_.Flush();
}

void CHubCore::FlushServerCalls()
{
    std::vector<CServerWorker*> servers;
    {
        std::lock_guard lock(lock_);
        for (const auto& server : servers_)
            servers.push_back(server.get());
    }
    // Without the hub lock: the other callers of the hub go on meanwhile.
    for (CServerWorker* server : servers)
        server->Flush();
}

std::int16_t CHubCore::GetDefaultMapping() const
{
    std::lock_guard lock(lock_);
    return static_cast<std::int16_t>(default_mapping_);
}

bool CHubCore::SetChangeableMapping(std::int16_t flag)
{
    std::lock_guard lock(lock_);
    changeable_mapping_ = flag != 0;
    return true;
}

// Unlike SetDefaultMapping, writes even when the index is unchanged, and neither refreshes nor
// hides the window. An index out of range is ignored.
void CHubCore::RemapDefault(int index)
{
    if (!IsServerIndex(index))
        return;
    std::lock_guard lock(lock_);
    SetDefault(index);
}

bool CHubCore::RemapClient(std::int32_t id, int index)
{
    if (!IsServerIndex(index))
        return false;
    std::lock_guard lock(lock_);
    CHubClient* client = clients_.Find(id);
    if (!client)
        return false;
    client->AttachTo(FindServer(index));
    store_.Store(client->name(), index);
    return true;
}

void CHubCore::RemoveRegistrationsOf(const std::string& bus_name)
{
    std::lock_guard lock(lock_);
    // Collected first and dropped afterwards, since DropClient erases from the table that this
    // loop walks through.
    std::vector<CHubClient*> clients;
    for (const auto& client : clients_) {
        if (client->owner().bus_name == bus_name)
            clients.push_back(client.get());
    }
    std::vector<CHubMonitor*> monitors;
    for (const auto& monitor : monitors_) {
        if (monitor->owner().bus_name == bus_name)
            monitors.push_back(monitor.get());
    }
    // Names without a registration end here; otherwise the departure of any such name would report
    // an empty hub to the host again.
    if (clients.empty() && monitors.empty())
        return;
    for (CHubClient* client : clients)
        DropClient(client);
    for (CHubMonitor* monitor : monitors)
        DropMonitor(monitor);
    host_.Refresh();
    CheckLastRegistration();
}

void CHubCore::ServerLeft(const std::string& bus_name)
{
    // An empty name would match servers whose own name is empty.
    if (bus_name.empty())
        return;
    std::lock_guard lock(lock_);
    // Does not stop at the first match, so servers that share a bus name are all told.
    for (const auto& server : servers_) {
        if (server->GetProgID() == bus_name)
            server->ServerLost();
    }
}

}  // namespace framehub
