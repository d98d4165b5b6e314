#pragma once
// What a client and a monitor of the hub have alike: a name and an id given
// by the caller, the process that registered them, the named event the hub
// signals for each block it delivers, and the inbound queue of those blocks.
// A client may take its blocks through a pipe instead (framequeue/frame_pipe.h):
// then they are pushed there, and queue and event serve again only once the
// pipe broke. The queue (20 blocks, 21 KiB) is made when the first block
// goes to it, so a registration that never gets one, or takes its blocks
// through the pipe, holds none. The event, the pipe and the queue's pointer
// are guarded by the hub lock; the queue has its own guard. An
// event that the hub created (its client had not made it yet) is removed
// by name when the registration ends or takes another event.

#include <cstdint>
#include <memory>
#include <string>

#include "framehub/caller.h"
#include "framequeue/frame_queue.h"
#include "platform/unique_fd.h"

namespace vlk {
class NamedEvent;
}

namespace framehub {

class CHubRegistration {
public:
    CHubRegistration(std::string name, std::int32_t id, Caller owner);
    CHubRegistration(const CHubRegistration&) = delete;
    CHubRegistration& operator=(const CHubRegistration&) = delete;

    const std::string& name() const { return name_; }
    std::int32_t id() const { return id_; }
    const Caller& owner() const { return owner_; }

    // Replaces the event by the one of that name (created or opened; the
    // same name keeps the event it has); false, and no event, when that fails.
    bool SetEventName(const std::string& event_name);
    bool HasEvent() const { return event_ != nullptr; }
    // Blocks go to this answer pipe end from now on, until it breaks; the
    // client's requests come on the request pipe end. Pipes set before are
    // shut (framequeue/frame_pipe.h), and so are these when the
    // registration ends: one pair of pipes per client, none after it.
    void SetPipes(std::shared_ptr<const vlk::UniqueFd> answers, std::shared_ptr<const vlk::UniqueFd> requests);
    // Pushes a copy to the pipe, or queues it and signals the event; false
    // (no signal) when the pipe or the queue is full, or no queue can be made.
    bool Deliver(const framequeue::FrameBlock& block);
    // The oldest waiting block, without waiting.
    bool Take(framequeue::FrameBlock& out);

protected:
    ~CHubRegistration();  // a client or a monitor is freed as what it is

private:
    const std::string name_;
    const std::int32_t id_;
    const Caller owner_;
    std::unique_ptr<vlk::NamedEvent> event_;
    std::shared_ptr<const vlk::UniqueFd> pipe_;
    std::shared_ptr<const vlk::UniqueFd> request_pipe_;  // read by the hub's pipe reader
    std::unique_ptr<framequeue::CFrameQueue<framequeue::FrameBlock>> inbound_;
};

}  // namespace framehub
