#include "framehub_link.h"

#include <unistd.h>

#include <bitset>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include <sdbus-c++/sdbus-c++.h>

#include "dbus/bus_frame.h"
#include "framequeue/frame_deadline.h"
#include "framequeue/frame_pipe.h"
#include "linkcore/link_errors.h"
#include "platform/bus_daemon.h"
#include "platform/events.h"

namespace linkcore {

namespace {

constexpr int kEventNameAttempts = 8;
constexpr std::size_t kLinkNumbers = 256;

// The numbers 0..255 of this process's live links. With the process id they
// make client ids unique in the session; a number is given again only after
// its link is gone, so no two live links share an id.
class LinkNumbers {
public:
    // The search goes on from the number after the last one given out, so a freed number is reused
    // as late as possible. Gives nullopt once all 256 are taken.
    std::optional<std::uint8_t> Acquire()
    {
        std::lock_guard lock(mutex_);
        for (std::size_t tried = 0; tried < in_use_.size(); ++tried) {
            const std::uint8_t number = next_++;
            if (!in_use_[number]) {
                in_use_[number] = true;
                return number;
            }
        }
        return std::nullopt;
    }

    void Release(std::uint8_t number)
    {
        std::lock_guard lock(mutex_);
        in_use_[number] = false;
    }

private:
    std::mutex mutex_;  // guards in_use_ and next_
    std::bitset<kLinkNumbers> in_use_;
    std::uint8_t next_ = 0;
};

LinkNumbers& Numbers()
{
    static LinkNumbers numbers;
    return numbers;
}

// Puts 22 bits of the process id above 8 bits of link number: process 1000 with number 5 gives
// 1000 * 256 + 5 = 256005. At most 30 bits are used, so the result is never negative.
std::int32_t MakeClientId(std::uint8_t number)
{
    return static_cast<std::int32_t>(((static_cast<std::uint32_t>(::getpid()) & 0x3FFFFF) << 8) | number);
}

// "linkcore-<pid>-<16 hex digits>": the random part keeps another user from
// planting the names of the links to come.
std::string MakeEventName()
{
    static std::mutex mutex;  // guards random
    static std::mt19937_64 random(std::random_device{}() ^ (std::uint64_t{std::random_device{}()} << 32));
    std::uint64_t part = 0;
    {
        std::lock_guard lock(mutex);
        part = random();
    }
    // Sixteen hex digits and the terminating null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(part));
    return "linkcore-" + std::to_string(::getpid()) + "-" + hex;
}

// Once per process, before its first link: the events of links whose
// process was killed go.
void RemoveStaleEventsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { vlk::NamedEvent::RemoveStale(); });
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

}  // namespace

struct CFramehubLink::CallerBus {
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<vlk::BusDaemon> daemon;
    std::unique_ptr<CHubProxy> hub;
};

// Gives null when this process already has 256 live links. Nothing is asked of the hub until
// OpenLink.
std::unique_ptr<CFramehubLink> CFramehubLink::Create()
{
    RemoveStaleEventsOnce();
    const std::optional<std::uint8_t> number = Numbers().Acquire();
    if (!number)
        return nullptr;
    return std::unique_ptr<CFramehubLink>(new CFramehubLink(*number));
}

CFramehubLink::CFramehubLink(std::uint8_t number)
    : number_(number), client_id_(MakeClientId(number)), receiver_(client_id_, notification_target)
{
}

CFramehubLink::~CFramehubLink()
{
    // Comes before the number is released, so that the hub is told to drop this client id before
    // another link can be given it.
    CloseLink();
    Numbers().Release(number_);
}

bool CFramehubLink::OpenLink(const char* client_name, const char* service, const char* device,
                             std::uint16_t first_number, std::uint16_t second_number)
{
    std::lock_guard lock(bus_mutex_);
    if (opened_)
        return false;
    // Set before registering and kept even if that fails: the link counts as open, and the next
    // Transmit tries the registration again. A second OpenLink is refused until CloseLink.
    opened_ = true;
    client_name_ = OrEmpty(client_name);
    service_ = OrEmpty(service);
    device_ = OrEmpty(device);
    request_address_ = first_number;
    answer_address_ = second_number;
    return RegisterLocked() == 0;
}

bool CFramehubLink::CloseLink()
{
    bool removed = false;
    {
        std::lock_guard lock(bus_mutex_);
        if (!opened_)
            return false;
        opened_ = false;
        if (registered_ && bus_) {
            try {
                bus_->hub->CDRemMapping(client_id_, request_address_, answer_address_);
                removed = bus_->hub->CDRemClient(client_id_);
            } catch (const sdbus::Error&) {
                removed = false;
            }
        }
        registered_ = false;
        DropBusLocked();
    }
    receiver_.Stop();
    std::lock_guard lock(bus_mutex_);
    event_.reset();  // the link created it: its name goes with it
    request_pipe_.reset();
    return removed;
}

// Hands out the link's single request buffer, so a second call gives the same memory again with a
// new length. The client fills it after the lock is released and must not transmit from another
// thread meanwhile. Transmit leaves request_ready_ set, so calling it again sends the same buffer
// again.
std::uint8_t* CFramehubLink::AllocateRequest(std::uint16_t byte_count)
{
    std::lock_guard lock(bus_mutex_);
    if (byte_count > request_.size())
        return nullptr;
    request_length_ = byte_count;
    request_ready_ = true;
    return request_.data();
}

void CFramehubLink::SetDeadline(std::int64_t monotonic_ns)
{
    std::lock_guard lock(bus_mutex_);
    deadline_ns_ = monotonic_ns;
}

std::uint32_t CFramehubLink::Transmit()
{
    std::lock_guard lock(bus_mutex_);
    if (!opened_)
        return kLinkNotOpen;
    if (!request_ready_)
        return kLinkNoRequest;
    if (!registered_) {
        if (const std::uint32_t error = RegisterLocked(); error != 0)
            return error;
    }
    const bool on_pipe = request_pipe_.get() >= 0;
    std::uint32_t result = SendLocked();
    if (result == 0)
        return 0;
    // A verdict on the request pipe comes from the hub that knows this
    // client (a restarted hub would have ended the pipe): the frame itself
    // was refused, and registering again would only load the hub.
    if (on_pipe && result == kLinkFrameRefused)
        return result;
    // The hub may have been restarted and have forgotten this client.
    bool registered_anew = false;
    if (const std::uint32_t error = RegisterAgainLocked(registered_anew); error != 0)
        return error;
    if (registered_anew)
        result = SendLocked();
    return result;
}

std::uint32_t CFramehubLink::SendLocked()
{
    framequeue::FrameBlock block;
    block.address = request_address_;
    block.length = request_length_;
    std::memcpy(block.data.data(), request_.data(), request_length_);
    if (deadline_ns_)
        framedeadline::Stamp(block, *deadline_ns_);
    if (request_pipe_.get() >= 0) {
        if (framepipe::Send(request_pipe_.get(), block) == framepipe::SendResult::Sent) {
            const auto timeout = static_cast<int>(kCallTimeout.count());
            if (const auto taken = framepipe::ReceiveVerdict(request_pipe_.get(), timeout))
                return *taken ? 0 : kLinkFrameRefused;
        }
        // The hub went away or is stuck, as with a call that failed.
        request_pipe_.reset();
        return kLinkHubUnreachable;
    }
    try {
        const bool queued = bus_->hub->CDSendFrame(client_id_, vlkbus::ToBusFrame(block));
        return queued ? 0 : kLinkFrameRefused;
    } catch (const sdbus::Error&) {
        return kLinkHubUnreachable;
    }
}

// The order matters: the event must exist because its name is part of the registration, and the
// bus is needed to ask whether the hub runs. Each step keeps what is already there, so a retry
// repeats only what is missing.
std::uint32_t CFramehubLink::RegisterLocked()
{
    registered_ = false;
    if (const std::uint32_t error = EnsureEventLocked(); error != 0)
        return error;
    if (const std::uint32_t error = EnsureBusLocked(); error != 0)
        return error;
    if (const std::uint32_t error = EnsureHubRunningLocked(); error != 0)
        return error;
    try {
        if (!NewClientLocked())
            return kLinkRegistrationRefused;
    } catch (const sdbus::Error&) {
        // A fresh connection is made by the next attempt instead of reusing one on which a call
        // has failed.
        DropBusLocked();
        return kLinkHubUnreachable;
    }
    return CompleteRegistrationLocked();
}

bool CFramehubLink::NewClientLocked()
{
    // Each round tries one id twice, before and after removing it at the hub, then moves on. The
    // bound ends the search if the hub refuses every number.
    for (std::size_t tried = 0; tried < kLinkNumbers; ++tried) {
        if (bus_->hub->CDNewClient(client_id_, client_name_))
            return true;
        // A registration of this link's own that was cut short goes; one
        // that another process holds stays, and the link takes another id.
        bus_->hub->CDRemClient(client_id_);
        if (bus_->hub->CDNewClient(client_id_, client_name_))
            return true;
        if (!TakeNextNumberLocked())
            return false;
    }
    return false;
}

bool CFramehubLink::TakeNextNumberLocked()
{
    // The new number is taken before the old one is released, so the refused one cannot come
    // straight back.
    const std::optional<std::uint8_t> next = Numbers().Acquire();
    if (!next)
        return false;
    Numbers().Release(number_);
    number_ = *next;
    // Stored atomically because the receive thread reads the id in DrainHub without holding
    // bus_mutex_.
    client_id_.store(MakeClientId(number_));
    return true;
}

std::uint32_t CFramehubLink::CompleteRegistrationLocked()
{
    // Until the mapping stands the link counts as unregistered, so that a
    // registration cut short is made again whole by the next Transmit.
    registered_ = false;
    try {
        // The hub has to accept both steps; if it refuses the event name, the mapping is not
        // attempted.
        if (!bus_->hub->CDSetEventName(client_id_, event_->name()) ||
            !bus_->hub->CDAddMapping(client_id_, request_address_, answer_address_, device_, service_))
            return kLinkRegistrationRefused;
    } catch (const sdbus::Error&) {
        DropBusLocked();
        return kLinkHubUnreachable;
    }
    registered_ = true;
    OpenPipeLocked();
    return 0;
}

void CFramehubLink::OpenPipeLocked()
{
    CLinkReceiver::Pipe pipe;
    request_pipe_.reset();
    if (framepipe::Enabled() && receiver_.TakesPipes()) {
        try {
            auto [opened, answers, requests] = bus_->hub->CDOpenFramePipe(client_id_);
            if (opened && answers.get() >= 0 && requests.get() >= 0) {
                pipe = std::make_shared<const vlk::UniqueFd>(answers.release());
                request_pipe_.reset(requests.release());
            }
        } catch (const sdbus::Error&) {
            // A hub without the pipes: the event, CDSendFrame and CDReceiveFrame serve.
        }
    }
    receiver_.UsePipe(std::move(pipe));
}

// Uses CDNewClient as the question whether the hub still knows the id. A result of 0 therefore has
// two meanings, told apart by registered_anew: the old registration stands, or a new one is
// complete.
std::uint32_t CFramehubLink::RegisterAgainLocked(bool& registered_anew)
{
    registered_anew = false;
    if (!bus_ && EnsureBusLocked() != 0)
        return kLinkHubUnreachable;
    try {
        // A hub that still knows this client refuses the new registration:
        // then the frame itself was refused and the registration stands.
        if (!bus_->hub->CDNewClient(client_id_, client_name_))
            return 0;
    } catch (const sdbus::Error&) {
        registered_ = false;
        DropBusLocked();
        return kLinkHubUnreachable;
    }
    const std::uint32_t error = CompleteRegistrationLocked();
    registered_anew = error == 0;
    return error;
}

std::uint32_t CFramehubLink::EnsureBusLocked()
{
    if (bus_)
        return 0;
    try {
        auto bus = std::make_unique<CallerBus>();
        bus->connection = ConnectBounded(kCallTimeout);
        bus->daemon = std::make_unique<vlk::BusDaemon>(*bus->connection);
        bus->hub = std::make_unique<CHubProxy>(*bus->connection);
        bus_ = std::move(bus);
        return 0;
    } catch (const sdbus::Error&) {
        return kLinkNoBus;
    }
}

void CFramehubLink::DropBusLocked()
{
    bus_.reset();
}

std::uint32_t CFramehubLink::EnsureHubRunningLocked()
{
    // One bound for the start and the wait for the name together. No
    // activation file, a failed start and a daemon that did not answer in
    // time all leave the hub unreachable, which the caller is told.
    const vlk::StartResult started =
        bus_->daemon->StartByName(kHubBusName, vlk::BusDaemon::Clock::now() + kActivationTimeout);
    return vlk::Runs(started) ? 0 : kLinkHubUnreachable;
}

std::uint32_t CFramehubLink::EnsureEventLocked()
{
    if (event_)
        return 0;
    // A name that exists already (planted, or an unlikely repeat) is passed over.
    for (int attempt = 0; attempt < kEventNameAttempts && !event_; ++attempt)
        event_ = vlk::NamedEvent::CreateNew(MakeEventName());
    if (!event_)
        return kLinkRegistrationRefused;
    if (!receiver_.Start(*event_, answer_address_)) {
        event_.reset();
        return kLinkRegistrationRefused;
    }
    return 0;
}

const std::uint8_t* CFramehubLink::FetchAnswer(std::uint16_t& length)
{
    return receiver_.answers().Fetch(length);
}

void CFramehubLink::DiscardAnswer()
{
    receiver_.answers().Discard();
}

void CFramehubLink::AwaitAnswer(std::int64_t monotonic_ns)
{
    receiver_.AwaitAnswer(monotonic_ns);
}

}  // namespace linkcore

// The caller owns the link and deletes it through the virtual destructor. Exceptions end here and
// become null, the same result as when no link number is free.
__attribute__((visibility("default"))) CCommLinkWin* NewCommLinkWin()
{
    try {
        return linkcore::CFramehubLink::Create().release();
    } catch (...) {
        return nullptr;
    }
}
