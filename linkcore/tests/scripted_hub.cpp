/*
 * Plays the hub's side of the frame protocol for tests: clients register, send frames and fetch
 * answers, while the test scripts refusals and failures. A block arrives by CDSendFrame or on a
 * request pipe, is noted in the sent list and goes through the answerer; each resulting block
 * travels back on the client's answer pipe, or by its queue and named event. D-Bus calls, the pipe
 * reader and the test's own calls share one state behind a single mutex. That mutex is not
 * recursive, so helpers that lock it must be called with it free. A client has to register before
 * its frames are accepted.
 */
#include "scripted_hub.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <set>

#include <sdbus-c++/sdbus-c++.h>

#include "dbus/framehub_application_adaptor.h"
#include "dbus/framehub_pipe_adaptor.h"
#include "framequeue/frame_pipe.h"
#include "framequeue/pipe_reader.h"
#include "platform/events.h"
#include "platform/unique_fd.h"
#include "zek_rpc_server/zek_rpc_server.h"

namespace linktest {

namespace {

using WireFrame = sdbus::Struct<std::uint16_t, std::vector<std::uint8_t>>;

// What a refused CDOpenFramePipe carries in place of a pipe.
sdbus::UnixFd NullFd()
{
    // The reply has two descriptor fields whatever the verdict, so a refusal still needs real
    // descriptors to fill them. adopt_fd gives the opened one to the UnixFd, which closes it.
    return sdbus::UnixFd(::open("/dev/null", O_RDONLY | O_CLOEXEC), sdbus::adopt_fd);
}

}  // namespace

class ScriptedHub::Object final
    : public sdbus::AdaptorInterfaces<VLK_Framehub::Application_adaptor, VLK_Framehub::FramePipe_adaptor> {
public:
    Object(sdbus::IConnection& connection, Answerer answerer)
        : AdaptorInterfaces(connection, "/Application"),
          answerer_(std::move(answerer)),
          requests_(
              [this](std::int32_t id, pid_t, const framequeue::FrameBlock& block) { return Requested(id, block); })
    {
        // Done in the body, once all members exist, because calls can be dispatched to the object
        // as soon as it is registered.
        registerAdaptor();
    }
    ~Object() { unregisterAdaptor(); }

    std::mutex mutex;  // guards everything below; calls come on the event loop thread
    std::vector<HubCall> calls;
    std::vector<SentBlock> sent;
    // An entry, even with an empty deque, is what makes an id registered; Known, CDNewClient and
    // the frame paths all test for it.
    std::map<std::int32_t, std::deque<WireFrame>> queues;
    std::map<std::int32_t, std::unique_ptr<vlk::NamedEvent>> events;
    bool refuse_frames = false;
    std::map<std::string, Failure> failing;  // the next call of each of these methods fails
    int ids_to_squat = 0;
    std::set<std::int32_t> squatted;  // held by "another process"
    bool serve_pipes = false;
    bool withhold_verdicts = false;
    // Shared ownership lets a sender that copied a pointer under the lock go on using the
    // descriptor after EndPipes has dropped the map entry.
    struct PipeEnds {
        std::shared_ptr<const vlk::UniqueFd> answers;
        std::shared_ptr<const vlk::UniqueFd> requests;
    };
    std::map<std::int32_t, PipeEnds> pipes;  // the hub's ends of each client's pipes

    // The block for the client: on its answer pipe, else queued and signalled.
    void Deliver(std::int32_t client, const framequeue::FrameBlock& block)
    {
        // Only the lookup is done under the mutex; the send runs without it, so a slow pipe does
        // not hold up the other threads, and Queue can lock again.
        std::shared_ptr<const vlk::UniqueFd> pipe;
        {
            std::lock_guard lock(mutex);
            const auto found = pipes.find(client);
            pipe = found != pipes.end() ? found->second.answers : nullptr;
        }
        // Any result other than Sent falls through to the queue, so a block that the pipe did not
        // take can still be fetched by CDReceiveFrame.
        if (pipe && framepipe::Send(pipe->get(), block) == framepipe::SendResult::Sent)
            return;
        const auto bytes = block.ToBytes();
        Queue(client, WireFrame(std::uint16_t{0x2000}, std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    }

    void EndPipes(std::int32_t client)
    {
        std::lock_guard lock(mutex);
        const auto found = pipes.find(client);
        if (found == pipes.end())
            return;
        // Both ends are shut explicitly because erasing the entry only drops references: the
        // reader or a running Deliver may still hold the descriptors open.
        framepipe::Shut(found->second.answers->get());
        framepipe::Shut(found->second.requests->get());  // the reader lets it go
        pipes.erase(found);
    }

    void Queue(std::int32_t client, WireFrame frame)
    {
        vlk::NamedEvent* event = nullptr;
        {
            std::lock_guard lock(mutex);
            // The frame is in the queue before the event is set, so a client woken by the event
            // finds it there. Without an event the frame simply waits for the next CDReceiveFrame.
            queues[client].push_back(std::move(frame));
            const auto found = events.find(client);
            event = found != events.end() ? found->second.get() : nullptr;
        }
        if (event)
            event->Set();
    }

private:
    // Records the call. False when the call is to be refused; throws when
    // it is to fail with a D-Bus error.
    bool Record(std::string method, std::vector<std::string> args)
    {
        std::lock_guard lock(mutex);
        // Noted before the scripted failure is looked up, so refused and failing calls appear in
        // calls() too.
        calls.push_back({method, std::move(args)});
        const auto failure = failing.find(method);
        if (failure == failing.end())
            return true;
        const Failure how = failure->second;
        // Removed before the throw, so that one FailNext spoils one call on either way out.
        failing.erase(failure);
        if (how == Failure::BusError)
            throw sdbus::Error("org.freedesktop.DBus.Error.Failed", "scripted failure of " + method);
        return false;
    }

    bool Known(std::int32_t id)
    {
        std::lock_guard lock(mutex);
        return queues.count(id) != 0;
    }

    bool CDNewClient(const int32_t& id, const std::string& name) override
    {
        if (!Record("CDNewClient", {std::to_string(id), name}))
            return false;
        std::lock_guard lock(mutex);
        // Only an id that is neither squatted nor registered uses up the count. After
        // SquatNextIds(2), asking for 5, 5, 6, 7 gives false (count 1), false (still 1), false
        // (count 0), then true.
        if (ids_to_squat > 0 && !squatted.count(id) && !queues.count(id)) {
            --ids_to_squat;
            squatted.insert(id);
        }
        // try_emplace makes the empty queue that registers the id; for an id already registered it
        // inserts nothing and the answer is false.
        return !squatted.count(id) && queues.try_emplace(id).second;
    }
    bool CDRemClient(const int32_t& id) override
    {
        if (!Record("CDRemClient", {std::to_string(id)}))
            return false;
        // Has to precede the lock below, since EndPipes takes the same mutex.
        EndPipes(id);
        std::lock_guard lock(mutex);
        if (squatted.count(id))
            return false;
        events.erase(id);
        return queues.erase(id) != 0;
    }
    bool CDAddMapping(const int32_t& id, const int32_t& request, const int32_t& answer,
                      const std::string& destination, const std::string& comm_type) override
    {
        // Record stands first in the condition so that a call with an unregistered id is recorded
        // as well, and a scripted failure is used up by it.
        return Record("CDAddMapping",
                      {std::to_string(id), std::to_string(request), std::to_string(answer), destination, comm_type}) &&
               Known(id);
    }
    bool CDRemMapping(const int32_t& id, const int32_t& request, const int32_t& answer) override
    {
        return Record("CDRemMapping", {std::to_string(id), std::to_string(request), std::to_string(answer)}) &&
               Known(id);
    }
    bool CDSetEventName(const int32_t& id, const std::string& event_name) override
    {
        if (!Record("CDSetEventName", {std::to_string(id), event_name}) || !Known(id))
            return false;
        auto event = vlk::NamedEvent::CreateOrOpen(event_name);
        std::lock_guard lock(mutex);
        const bool opened = event != nullptr;
        // Replaces any earlier event of this client. A null result is stored too; Queue then finds
        // a null pointer and skips the signal.
        events[id] = std::move(event);
        return opened;
    }
    bool CDSendFrame(const int32_t& id, const WireFrame& frame) override
    {
        // The size is the byte count as it came over the bus, kept beside the decoded block so a
        // test can check the wire form itself.
        SentBlock sent_block{frame.get<0>(), frame.get<1>().size(), {}};
        sent_block.block.FromBytes(frame.get<1>());
        {
            std::lock_guard lock(mutex);
            // Stored ahead of the refusal check, so sent() also lists blocks that were refused.
            sent.push_back(sent_block);
            if (refuse_frames || queues.count(id) == 0)
                return false;
        }
        // Runs after the scope above has released the mutex, because Deliver and Queue lock it.
        // The answers are thus on their way before the sender gets its true.
        Answer(id, sent_block.block);
        return true;
    }
    std::tuple<bool, sdbus::UnixFd, sdbus::UnixFd> CDOpenFramePipe(const int32_t& id) override
    {
        {
            // Checked before Record, so a call made while pipes are not served leaves no trace in
            // calls() and uses up no scripted failure.
            std::lock_guard lock(mutex);
            if (!serve_pipes)
                throw sdbus::Error("org.freedesktop.DBus.Error.UnknownMethod", "no frame pipes at this hub");
        }
        const bool known = Record("CDOpenFramePipe", {std::to_string(id)}) && Known(id);
        const auto [answers_near, answers_far] = framepipe::MakePair();
        const auto [requests_near, requests_far] = framepipe::MakePair();
        // All four ends get owners before the first return, so a refusal closes them.
        vlk::UniqueFd answers(answers_far);
        vlk::UniqueFd requests(requests_far);
        auto answer_end = std::make_shared<const vlk::UniqueFd>(answers_near);
        auto request_end = std::make_shared<const vlk::UniqueFd>(requests_near);
        // Add comes last in the chain, so the reader takes on a request pipe only for a registered
        // client with usable far ends. The pid is this process's own; the handler given to
        // requests_ ignores it.
        if (!known || answers.get() < 0 || requests.get() < 0 || !requests_.Add(id, ::getpid(), request_end))
            return {false, NullFd(), NullFd()};
        // A client that opens pipes again loses its previous pair here, before the new one takes
        // its place in the map.
        EndPipes(id);
        {
            std::lock_guard lock(mutex);
            pipes[id] = {std::move(answer_end), std::move(request_end)};
        }
        // release() passes the far ends on to the reply, leaving the hub with just the near ends.
        return {true, sdbus::UnixFd(answers.release(), sdbus::adopt_fd),
                sdbus::UnixFd(requests.release(), sdbus::adopt_fd)};
    }
    std::tuple<bool, WireFrame> CDReceiveFrame(const int32_t& id) override
    {
        // Hands out one frame per call, oldest first. An unknown id and an empty queue look the
        // same to the caller: false with an empty frame.
        std::lock_guard lock(mutex);
        auto found = queues.find(id);
        if (found == queues.end() || found->second.empty())
            return {false, WireFrame(std::uint16_t{0}, std::vector<std::uint8_t>{})};
        WireFrame frame = std::move(found->second.front());
        found->second.pop_front();
        return {true, std::move(frame)};
    }
    // The monitor half of the interface has to be implemented for the adaptor, but is answered
    // with a flat false and not recorded.
    bool MonitorNewClient(const int32_t&, const std::string&) override { return false; }
    bool MonitorRemClient(const int32_t&) override { return false; }
    bool MonitorStartMonitoring(const int32_t&, const int32_t&, const int32_t&) override { return false; }
    bool MonitorStop(const int32_t&) override { return false; }
    bool MonitorSetEventName(const int32_t&, const std::string&) override { return false; }
    std::tuple<bool, WireFrame> MonitorReceiveFrame(const int32_t&) override
    {
        return {false, WireFrame(std::uint16_t{0}, std::vector<std::uint8_t>{})};
    }

    void Answer(std::int32_t id, const framequeue::FrameBlock& sent_block)
    {
        // A hub built without an answerer accepts blocks and sends nothing back. The answerer runs
        // on the thread that brought the block, with the mutex free.
        if (answerer_) {
            for (const framequeue::FrameBlock& answer : answerer_(sent_block))
                Deliver(id, answer);
        }
    }

    // A request on a client's request pipe: CDSendFrame's verdict, or none.
    std::optional<std::uint8_t> Requested(std::int32_t id, const framequeue::FrameBlock& block)
    {
        {
            std::lock_guard lock(mutex);
            // A pipe request has no wire frame to take these from, so the type word and size are
            // filled in with fixed values.
            sent.push_back({std::uint16_t{0x2000}, framequeue::kFrameBlockSize, block, true});
            // A withheld request is recorded but not passed to the answerer, so the client gets
            // neither verdict nor answer.
            if (withhold_verdicts)
                return std::nullopt;
            if (refuse_frames || queues.count(id) == 0)
                return std::uint8_t{0};
        }
        Answer(id, block);
        return std::uint8_t{1};
    }

    const Answerer answerer_;
    framepipe::PipeReader requests_;  // last: its thread ends before the rest goes
};

ScriptedHub::ScriptedHub(Answerer answerer, Serving serving) : connection_(sdbus::createSessionBusConnection())
{
    object_ = std::make_unique<Object>(*connection_, std::move(answerer));
    // The name is requested once the object is in place, and the loop starts last, so a client
    // that sees the name finds something to call.
    connection_->requestName("VLK_Framehub.Application");
    if (serving == Serving::OnOwnThread)
        connection_->enterEventLoopAsync();
}

ScriptedHub::~ScriptedHub()
{
    // The loop is stopped before the object goes, so no call is dispatched into it during
    // destruction; the connection outlives the object that refers to it.
    connection_->leaveEventLoop();
    object_.reset();
}

void ScriptedHub::ServeForever()
{
    connection_->enterEventLoop();
}

std::vector<HubCall> ScriptedHub::calls()
{
    // Returns a copy made under the lock, which the test can inspect while the hub goes on
    // serving.
    std::lock_guard lock(object_->mutex);
    return object_->calls;
}

std::vector<SentBlock> ScriptedHub::sent()
{
    std::lock_guard lock(object_->mutex);
    return object_->sent;
}

void ScriptedHub::RefuseFrames(bool refuse)
{
    std::lock_guard lock(object_->mutex);
    object_->refuse_frames = refuse;
}

void ScriptedHub::FailNext(const std::string& method, Failure failure)
{
    std::lock_guard lock(object_->mutex);
    // A second failure set for the same method replaces the pending one. Only methods that go
    // through Record ever consume an entry.
    object_->failing[method] = failure;
}

void ScriptedHub::ServePipes()
{
    std::lock_guard lock(object_->mutex);
    object_->serve_pipes = true;
}

void ScriptedHub::WithholdVerdicts(bool withhold)
{
    std::lock_guard lock(object_->mutex);
    object_->withhold_verdicts = withhold;
}

void ScriptedHub::EndPipes(std::int32_t client)
{
    // No lock here, unlike the neighbouring methods: the object's EndPipes takes it.
    object_->EndPipes(client);
}

void ScriptedHub::SquatNextIds(int count)
{
    std::lock_guard lock(object_->mutex);
    // Sets the count rather than adding to it; ids already squatted stay so.
    object_->ids_to_squat = count;
}

void ScriptedHub::Push(std::int32_t client, std::uint16_t type_word, std::vector<std::uint8_t> bytes)
{
    // Goes straight to the queue even when the client has pipes, and the bytes are not checked, so
    // a test can send malformed frames.
    object_->Queue(client, WireFrame(type_word, std::move(bytes)));
}

void ScriptedHub::Push(std::int32_t client, const framequeue::FrameBlock& block)
{
    object_->Deliver(client, block);
}

Answerer RelayAnswerer(zek::CZekRpcServer& relay)
{
    // The relay is captured by reference and must outlive the answerer and the hub that holds it.
    return [&relay](const framequeue::FrameBlock& sent) -> std::vector<framequeue::FrameBlock> {
        // The length field comes from the sender, so it is capped at the data array's size before
        // the span is formed.
        const std::size_t length = std::min<std::size_t>(sent.length, framequeue::kFrameDataSize);
        const auto answer = relay.Answer(std::span(sent.data.data(), length));
        if (!answer)
            return {};
        framequeue::FrameBlock block;
        block.address = sent.address + 1;
        block.length = static_cast<std::uint32_t>(answer->size());
        std::copy(answer->begin(), answer->end(), block.data.begin());
        return {block};
    };
}

}  // namespace linktest
