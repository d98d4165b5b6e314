// load-line-server: a fast stand-in for the serial line server in the load
// test. It serves "VLK_ZEK_Serial.Application" in the serial line server's
// layout and answers every request frame at once through the relay's RPC
// server at the frame address + 1, as a relay on an endless fast line would.
// Every call is served on the main thread, as in the real server.
//
// Its counts per request address (frames received, answers queued for the
// hub, answers dropped because that queue was full) are served at
// /LoadStats, method org.vlk.LoadTest.Counts.

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dbus/bus_frame.h"
#include "dbus/uartgate_application_adaptor.h"
#include "framequeue/frame_queue.h"
#include "load_report.h"
#include "platform/events.h"
#include "zek_rpc_server/zek_rpc_server.h"

namespace {

using Frame = vlkbus::BusFrame;

// A registered client, from ZEKNewClient to ZEKRemoveClient. Its pairs decide both which requests
// it may send and which answers reach it; answers wait in inbound until it fetches them.
struct Client {
    std::unique_ptr<vlk::NamedEvent> event;
    // Holds no pair twice. The two halves are looked up separately: with {100, 101},
    // HasRequest(100) and HasAnswer(101) hold, but HasRequest(101) does not.
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;  // request, answer
    framequeue::CFrameQueue<framequeue::FrameBlock> inbound;

    bool HasRequest(std::int32_t a) const
    {
        return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == a; });
    }
    bool HasAnswer(std::int32_t a) const
    {
        return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.second == a; });
    }
};

// received rises once per accepted request, but queued and dropped rise once per client mapped to
// the answer. With two such clients one request adds two to their sum; a request without an answer
// adds nothing.
struct Counts {
    std::uint32_t received = 0;
    std::uint32_t queued = 0;
    std::uint32_t dropped = 0;
};

class LineServer final : public sdbus::AdaptorInterfaces<VLK_ZEK_Serial::Application_adaptor> {
public:
    // The relay gets its trip record before registerAdaptor makes the object callable, so no
    // request can meet a relay without it.
    explicit LineServer(sdbus::IConnection& connection)
        : AdaptorInterfaces(connection, "/Application"), relay_(zek::kCallwire32)
    {
        zek::CZekRpcServer::TripRecord trip;
        std::copy(std::begin(load::kTripRecord), std::end(load::kTripRecord), trip.begin());
        relay_.SetTripRecord(trip);
        registerAdaptor();
    }
    ~LineServer() { unregisterAdaptor(); }

    // Rows come in ascending address order. An address has a row only once a request to it has
    // been accepted.
    std::vector<sdbus::Struct<std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t>> CountsByAddress() const
    {
        std::vector<sdbus::Struct<std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t>> out;
        for (const auto& [address, c] : counts_)
            out.emplace_back(address, c.received, c.queued, c.dropped);
        return out;
    }

private:
    Client* Find(std::int32_t id)
    {
        const auto it = clients_.find(id);
        return it == clients_.end() ? nullptr : it->second.get();
    }

    bool ZEKNewClient(const std::int32_t& id, const std::string&) override
    {
        // An id already in use gives false, and the client registered under it keeps its event,
        // pairs and waiting answers.
        return clients_.emplace(id, std::make_unique<Client>()).second;
    }
    // Destroys the client together with its unread answers; its addresses keep their counts.
    bool ZEKRemoveClient(const std::int32_t& id) override { return clients_.erase(id) == 1; }
    bool ZEKSetEventName(const std::int32_t& id, const std::string& event_name) override
    {
        Client* client = Find(id);
        if (!client)
            return false;
        client->event = vlk::NamedEvent::CreateOrOpen(event_name);
        return client->event != nullptr;
    }
    bool ZEKAddMapping(const std::int32_t& id, const std::string&, const std::int32_t& request,
                       const std::int32_t& answer) override
    {
        Client* client = Find(id);
        if (!client)
            return false;
        const std::pair pair{request, answer};
        // A repeated pair counts as success but is stored once, so one ZEKRemMapping is enough to
        // remove it.
        if (std::find(client->pairs.begin(), client->pairs.end(), pair) == client->pairs.end())
            client->pairs.push_back(pair);
        return true;
    }
    bool ZEKRemMapping(const std::int32_t& id, const std::int32_t& request, const std::int32_t& answer) override
    {
        Client* client = Find(id);
        if (!client)
            return false;
        const auto it = std::find(client->pairs.begin(), client->pairs.end(), std::pair{request, answer});
        if (it == client->pairs.end())
            return false;
        client->pairs.erase(it);
        return true;
    }

    bool ZEKSendFrame(const std::int32_t& id, const Frame& frame) override
    {
        Client* client = Find(id);
        framequeue::FrameBlock request;
        // The order matters: FromBusFrame fills request before its address is checked against the
        // client's pairs. A frame refused here is not counted.
        if (!client || !vlkbus::FromBusFrame(frame, request) || !client->HasRequest(request.address))
            return false;
        Counts& counts = counts_[request.address];
        ++counts.received;
        // The length comes from the sender, so it is capped at the size of the data array before
        // the relay reads that many bytes.
        const auto length = std::min<std::size_t>(request.length, framequeue::kFrameDataSize);
        const auto answer = relay_.Answer({request.data.data(), length});
        // Without an answer the call still succeeds, since the frame itself was received.
        if (!answer)
            return true;
        framequeue::FrameBlock block;
        // A request to 100 is answered at 101, whatever answer address the sender paired with it.
        block.address = request.address + 1;
        block.length = static_cast<std::uint32_t>(answer->size());
        std::copy(answer->begin(), answer->end(), block.data.begin());
        // Delivery goes by mapping, not by sender: every client with this answer address gets its
        // own copy.
        for (auto& [client_id, other] : clients_) {
            if (!other->HasAnswer(block.address))
                continue;
            if (other->inbound.Put(block))
                ++counts.queued;
            else
                ++counts.dropped;
            // Set after Put, so a woken client finds the block. A full queue is signalled too,
            // because it still holds answers to fetch.
            if (other->event)
                other->event->Set();
        }
        return true;
    }

    std::tuple<bool, Frame> ZEKReceiveFrame(const std::int32_t& id) override
    {
        Client* client = Find(id);
        framequeue::FrameBlock block;
        // Hands out one block per call, so a client repeats the call until it gets false.
        if (!client || !client->inbound.Take(block))
            return {false, vlkbus::NoBusFrame()};
        return {true, vlkbus::ToBusFrame(block)};
    }

    void ZEKConnect(sdbus::Result<bool>&& result, std::int16_t, std::int16_t) override { result.returnResults(true); }
    void ZEKDisconnect() override {}
    void ZEKCloseApp() override {}
    void ZEKHideApp() override {}

    zek::CZekRpcServer relay_;
    std::map<std::int32_t, std::unique_ptr<Client>> clients_;
    // Never cleared, so the totals run for the life of the process and can be read after the
    // clients have gone.
    std::map<std::int32_t, Counts> counts_;  // by request address
};

}  // namespace

int main()
{
    auto connection = sdbus::createSessionBusConnection();
    LineServer server(*connection);
    auto stats = sdbus::createObject(*connection, load::kStatsPath);
    stats->registerMethod(load::kStatsMethod).onInterface(load::kStatsInterface).implementedAs([&server] {
        return server.CountsByAddress();
    });
    stats->finishRegistration();
    // The name is requested last, so whoever finds it on the bus finds both objects already
    // registered.
    connection->requestName("VLK_ZEK_Serial.Application");
    // Calls are dispatched from this loop alone, which is why clients_ and counts_ need no lock.
    connection->enterEventLoop();
    return 0;
}
