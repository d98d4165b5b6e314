/*
 * Keeps the hub registered with a server and carries mappings, frames and answers between them.
 * Mapping calls and the news of a lost server are queued with Ask and run one after another on the
 * worker thread, which also sends frames. A second thread registers the hub, then receives answers
 * through a pipe or, without one, by waiting for a named event and fetching them. The proxy keeps
 * a counted list of mappings, from which a server that comes back is told everything again; the
 * in-process variant keeps just a count.
 */
#include "framehub/server_proxy.h"

#include <sdbus-c++/Error.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string_view>
#include <system_error>

#include "framehub/hub_host.h"
#include "framequeue/frame_pipe.h"
#include "platform/bus_daemon.h"
#include "platform/events.h"
#include "framehub/hub_journal.h"
#include "thread_priority.h"

namespace framehub {

namespace {

// Errors that the bus or the local library raise, as against an error that
// the server itself reported.
bool IsTransportError(const sdbus::Error& error)
{
    const std::string_view name = error.getName();
    // The prefix is tested as well, so an error raised locally counts as transport whatever kind
    // its name maps to.
    return vlk::BusErrorKindOf(name) != vlk::BusErrorKind::ServerError || name.starts_with(kLocalErrorPrefix);
}

// The text of a server's own error: "<source> - <description>".
std::string ServerErrorText(const sdbus::Error& error)
{
    const std::string description = error.getMessage().empty() ? "unknown error" : error.getMessage();
    return error.getName().empty() ? description : error.getName() + " - " + description;
}

}  // namespace

std::string NewGuidText()
{
    std::random_device seed;
    std::mt19937_64 random(((std::uint64_t{seed()} << 32) | seed()) ^ static_cast<std::uint64_t>(getpid()));
    std::uint64_t high = random();
    std::uint64_t low = random();
    // The mask clears the first digit of the third group: 9ABC becomes 4ABC. The next line sets
    // the top two bits of the fourth group to 10, so F123 becomes B123.
    high = (high & ~0xF000ull) | 0x4000ull;               // version 4
    low = (low & ~(0xC0ull << 56)) | (0x80ull << 56);     // RFC 4122 variant
    // The text has 32 digits, 4 hyphens and 2 braces, 38 characters, and the terminating NUL.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

CServerProxy::CServerProxy(int index, const CServerContext& context)
    : CServerWorker(index, context),
      mapping_(kind().prog_id, kind().layout, context.timing),
      event_name_(NewGuidText()),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

// Both threads use members of this class, so they must be joined before those are destroyed.
CServerProxy::~CServerProxy()
{
    Stop();  // the event goes after: the proxy created it, so its name goes with it
}

// Journals a bus error instead of passing it on, so one refused call ends neither the worker
// thread nor a replay of the list.
template <typename Call>
void CServerProxy::Tell(const char* what, Call&& call)
{
    try {
        call();
    } catch (const sdbus::Error& error) {
        HubJournal().Report(what, std::string(what) + " at " + kind().prog_id + " failed: " + ServerErrorText(error));
    }
}

bool CServerProxy::Connect(CDispatchConnection& connection)
{
    try {
        if (connection.Attached())
            return true;
        if (!ResolveClsid(connection) || !vlk::Runs(connection.Start()))
            return false;
        connection.Attach();
        return true;
    } catch (const sdbus::Error&) {
        return false;
    }
}

// Starts the receive thread if needed and waits until it has registered the hub or given up.
// Setting sending_ makes the worker loop wait for blocks instead of for calls alone.
bool CServerProxy::Start()
{
    sending_ = true;
    if (Connected())
        return true;
    if (receive_state_ == ReceiveState::Ended) {
        // A thread that ended by itself is still joinable, and assigning a new one over it would
        // terminate the program.
        receive_thread_.join();
        receive_state_ = ReceiveState::Idle;
    }
    if (receive_state_ == ReceiveState::Idle) {
        if (!event_)
            event_ = vlk::NamedEvent::CreateOrOpen(event_name_);
        if (!event_)
            return false;  // the server could not tell us about its frames
        // Both are set before the thread exists; set afterwards, they could overwrite its
        // Connected or Ended and leave the loop below waiting.
        receive_running_ = true;
        receive_state_ = ReceiveState::Connecting;
        try {
            receive_thread_ = std::thread(&CServerProxy::ReceiveWorker, this);
        } catch (const std::system_error&) {
            // Left connecting, the next Start would wait for a thread that never ran.
            receive_running_ = false;
            receive_state_ = ReceiveState::Idle;
            return false;
        }
    }
    for (auto state = receive_state_.load(); state == ReceiveState::Connecting; state = receive_state_.load())
        receive_state_.wait(state);
    return receive_state_ != ReceiveState::Ended;
}

void CServerProxy::Stop()
{
    // The worker goes first, since its calls may start the receive thread again.
    CServerWorker::Stop();
    StopReceiving();
}

void CServerProxy::StopReceiving()
{
    if (!receive_thread_.joinable())
        return;
    // Cleared before the wake-ups, so that the woken thread sees it. The event ends a wait for
    // frames to fetch, the descriptor a wait on the pipe; both are signalled because either wait
    // may be the current one.
    receive_running_ = false;
    event_->Set();
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
    receive_thread_.join();
    receive_state_ = ReceiveState::Idle;
}

// Queued like a mapping call, so the teardown cannot run in the middle of one or of a frame being
// sent by the worker.
void CServerProxy::ServerLost()
{
    Ask([this] { LostNow(); });
}

void CServerProxy::LostNow()
{
    if (mappings_.empty() && !receive_thread_.joinable())
        return;  // idle: the server knew nothing of the hub
    // Set before the receive thread is stopped: that thread reads it on its way out and then skips
    // RemClient.
    lost_ = true;
    StopAndRelease();
    // With entries left the next frame registers the hub anew.
    sending_ = !mappings_.empty();
}

// On success the new server gets the whole list. On failure unreachable_ makes QueueOutbound
// refuse blocks and ask for StartAgain instead.
bool CServerProxy::Resume()
{
    if (Start() && Connect(mapping_)) {
        lost_ = false;
        unreachable_ = false;
        ReplayMappings();
        return true;
    }
    // Not reachable now: the next frame refused, or the next mapping, tries again.
    StopAndRelease();
    unreachable_ = true;
    return false;
}

void CServerProxy::StartAgain()
{
    // A mapping call queued earlier may have resumed already; then there is nothing to do.
    if (lost_)
        Resume();
}

void CServerProxy::ReplayMappings()
{
    for (const ProxyMapping& m : mappings_) {
        // A pair added three times is announced three times, as it was to the server before.
        for (std::int32_t i = 0; i < m.count; ++i)
            Tell("AddMapping", [&] { mapping_.AddMapping(context_.hub_id, m.entry); });
    }
}

void CServerProxy::StopAndRelease()
{
    StopReceiving();
    mapping_.Release();
    outbound_connection_.reset();
}

void CServerProxy::ReceiveWorker()
{
    LowerThreadPriority();
    // An exception leaving the thread function would end the program. The server's own errors go
    // to the host, while transport errors just end the thread.
    try {
        ReceiveLoop();
    } catch (const sdbus::Error& error) {
        if (!IsTransportError(error) && context_.host)
            context_.host->ShowMessage("", ServerErrorText(error));
    } catch (const std::exception& error) {
        HubJournal().Report("receive",
                            std::string("the receive worker for ") + kind().prog_id + " ended: " + error.what());
    }
    receive_running_ = false;
    // Published on failure as well, or Start would wait on a thread that is gone.
    receive_state_ = ReceiveState::Ended;
    receive_state_.notify_all();
}

void CServerProxy::ReceiveLoop()
{
    CDispatchConnection inbound(GetProgID(), kind().layout, context_.timing);
    if (!Connect(inbound))
        return;
    if (!inbound.NewClient(context_.hub_id, context_.hub_name))
        return;
    inbound.SetEventName(context_.hub_id, event_name_);
    std::uint64_t wakes = 0;  // a wake-up left from the last stop
    [[maybe_unused]] const ssize_t got = ::read(wake_.get(), &wakes, sizeof wakes);
    std::shared_ptr<const vlk::UniqueFd> pipe;
    // Without a valid wake-up descriptor a wait on the pipe could not be interrupted by
    // StopReceiving, so no pipe is opened then.
    if (framepipe::Enabled() && wake_.get() >= 0) {
        if (vlk::UniqueFd end = inbound.OpenFramePipe(context_.hub_id); end.get() >= 0)
            pipe = std::make_shared<const vlk::UniqueFd>(std::move(end));
    }
    // Set before Connected is announced, so that the first frame sent after Start finds the pipe.
    SetPipe(pipe);
    receive_state_ = ReceiveState::Connected;
    receive_state_.notify_all();

    if (pipe) {
        ReceivePushed(pipe->get());
        SetPipe(nullptr);  // a pipe that ended: the automation calls carry on
    }
    while (receive_running_) {
        event_->Wait();
        // Fetches until the server has no more, since several frames may wait behind one signal. A
        // malformed block is skipped without ending the round.
        while (receive_running_) {
            framequeue::TaggedAnswer answer{index(), {}};
            bool well_formed = false;
            if (!inbound.ReceiveFrame(context_.hub_id, answer.block, well_formed))
                break;
            if (well_formed) {
                // Frees the block's place with the server first, so that a waiting block can
                // follow before the answer is passed on.
                AnswerFromServer(answer.block.address);
                context_.answers->PutAnswer(answer);
            }
        }
    }
    if (!lost_)
        inbound.RemClient(context_.hub_id);
}

// Returns when stopped or when the pipe fails or ends. A wake-up only leads back to the test of
// receive_running_.
void CServerProxy::ReceivePushed(int pipe)
{
    while (receive_running_) {
        const framepipe::WaitResult waited = framepipe::WaitForPipe(pipe, wake_.get());
        if (waited == framepipe::WaitResult::Failed)
            return;
        if (waited == framepipe::WaitResult::Woken)
            continue;
        for (;;) {
            framequeue::TaggedAnswer answer{index(), {}};
            const auto result = framepipe::Receive(pipe, answer.block);
            if (result == framepipe::ReceiveResult::Nothing)
                break;
            if (result == framepipe::ReceiveResult::Ended)
                return;
            if (result == framepipe::ReceiveResult::Block) {
                AnswerFromServer(answer.block.address);
                context_.answers->PutAnswer(answer);
            }
        }
    }
}

// Hands out a shared reference, so the descriptor stays open during a send even if the receive
// thread drops the pipe meanwhile.
std::shared_ptr<const vlk::UniqueFd> CServerProxy::Pipe()
{
    std::lock_guard lock(pipe_lock_);
    return pipe_;
}

void CServerProxy::SetPipe(std::shared_ptr<const vlk::UniqueFd> pipe)
{
    std::lock_guard lock(pipe_lock_);
    pipe_ = std::move(pipe);
}

bool CServerProxy::TakesAtOnce() const
{
    std::lock_guard lock(pipe_lock_);
    return pipe_ != nullptr;
}

bool CServerProxy::SendAtOnce(const framequeue::FrameBlock& block)
{
    const auto pipe = Pipe();
    return pipe && framepipe::Send(pipe->get(), block) == framepipe::SendResult::Sent;
}

void CServerProxy::SendFrame(const framequeue::FrameBlock& block)
{
    if (lost_ && !Resume()) {
        HubJournal().Report("SendFrame",
                            std::string("SendFrame at ") + kind().prog_id + " failed: the server cannot be reached");
        return;
    }
    // Through the pipe when there is one: a full pipe drops the block as
    // the server's full send queue would; a broken one leaves it to the call.
    if (const auto pipe = Pipe(); pipe && framepipe::Send(pipe->get(), block) != framepipe::SendResult::Broken)
        return;
    if (!outbound_connection_)
        outbound_connection_ = std::make_unique<CDispatchConnection>(GetProgID(), kind().layout, context_.timing);
    if (!Connect(*outbound_connection_)) {
        // Dropped, so that the next frame starts with a fresh connection.
        outbound_connection_.reset();
        return;
    }
    Tell("SendFrame", [&] { outbound_connection_->SendFrame(context_.hub_id, block); });
}

std::vector<CServerProxy::ProxyMapping>::iterator CServerProxy::Find(std::int32_t request, std::int32_t answer)
{
    return std::find_if(mappings_.begin(), mappings_.end(), [&](const ProxyMapping& m) {
        return m.entry.request == request && m.entry.answer == answer;
    });
}

void CServerProxy::AddMapping(const CMappingEntry& entry)
{
    // The entry is captured by value: the call runs later on the worker thread, when the caller's
    // reference may be gone.
    Ask([this, entry] { MapNow(entry); });
}

void CServerProxy::RemMapping(std::int32_t request, std::int32_t answer)
{
    Ask([this, request, answer] { UnmapNow(request, answer); });
}

void CServerProxy::MapNow(const CMappingEntry& entry)
{
    // Recorded before the server is contacted, so an entry that cannot be delivered now is still
    // part of a later replay.
    if (auto it = Find(entry.request, entry.answer); it != mappings_.end())
        ++it->count;
    else
        mappings_.push_back({entry, 1});
    if (lost_) {
        // A new server: it hears of the whole list, this entry included.
        Resume();
        return;
    }
    if (!Start() || !Connect(mapping_))
        return;
    // The server hears of every entry, also of a pair it knows already.
    Tell("AddMapping", [&] { mapping_.AddMapping(context_.hub_id, entry); });
}

void CServerProxy::UnmapNow(std::int32_t request, std::int32_t answer)
{
    auto it = Find(request, answer);
    // A pair added twice goes from 2 to 1 here and the server hears nothing; the second removal
    // erases it and withdraws it. An unknown pair is ignored.
    if (it == mappings_.end() || --it->count > 0)
        return;
    mappings_.erase(it);
    const bool now_empty = mappings_.empty();
    if (lost_) {
        // No server knows the entry any more; nothing to withdraw.
        lost_ = !now_empty;
        unreachable_ = unreachable_ && lost_;
    } else if (kind().withdrawal == Withdrawal::ConnectOnly) {
        // Start is not called on this path, so a receive thread that has ended is not revived just
        // to withdraw an entry.
        if (!Connect(mapping_))
            return;  // the server is not told and the workers keep running
        Tell("RemMapping", [&] { mapping_.RemMapping(context_.hub_id, request, answer); });
    } else if (Start() && Connect(mapping_)) {
        Tell("RemMapping", [&] { mapping_.RemMapping(context_.hub_id, request, answer); });
    }
    if (now_empty) {
        StopAndRelease();
        // The worker loop goes back to waiting for calls only.
        sending_ = false;
    }
}

CInProcessServerProxy::~CInProcessServerProxy()
{
    // The base destructor calls Stop again, which then finds no thread to join.
    Stop();
}

bool CInProcessServerProxy::Connect(CDispatchConnection& connection)
{
    try {
        if (connection.Attached())
            return true;
        if (!ResolveClsid(connection) || !vlk::Runs(connection.Start()))
            return false;
        connection.Attach();
        return true;
    } catch (const sdbus::Error&) {
        return false;
    }
}

void CInProcessServerProxy::AddMapping(const CMappingEntry& entry)
{
    Ask([this, entry] { MapNow(entry); });
}

void CInProcessServerProxy::RemMapping(std::int32_t request, std::int32_t answer)
{
    Ask([this, request, answer] { UnmapNow(request, answer); });
}

// Counts an entry once the server is reached, even if the call itself fails and is journalled. No
// list is kept here, so there is nothing to replay.
void CInProcessServerProxy::MapNow(const CMappingEntry& entry)
{
    if (Start() && Connect(mapping_)) {
        Tell("AddMapping", [&] { mapping_.AddMapping(context_.hub_id, entry); });
        ++entries_;
    }
}

void CInProcessServerProxy::UnmapNow(std::int32_t request, std::int32_t answer)
{
    if (!Start() || !Connect(mapping_))
        return;
    Tell("RemMapping", [&] { mapping_.RemMapping(context_.hub_id, request, answer); });
    // Going from 2 entries to 1 leaves the receive thread running; going from 1 to 0 stops it.
    if (--entries_ == 0) {
        StopReceiving();
        sending_ = false;
    }
    // Released after each withdrawal, not just the last, so the next call has to connect again.
    mapping_.Release();
    outbound_connection_.reset();
}

}  // namespace framehub
