#pragma once
// One registered monitor: a passive observer that receives copies of the
// frames, in both directions, whose frame address is one of its two filter
// addresses while it is active. Guarded by the hub lock.

#include <cstdint>
#include <memory>
#include <string>

#include "framehub/caller.h"
#include "framequeue/frame_queue.h"

namespace vlk {
class NamedEvent;
}

namespace framehub {

class CHubMonitor {
public:
    CHubMonitor(std::string name, std::int32_t id, Caller owner);
    ~CHubMonitor();
    CHubMonitor(const CHubMonitor&) = delete;
    CHubMonitor& operator=(const CHubMonitor&) = delete;

    const std::string& name() const { return name_; }
    std::int32_t id() const { return id_; }
    const Caller& owner() const { return owner_; }
    bool active() const { return active_; }

    bool SetEventName(const std::string& event_name);
    // Needs an event: false, and nothing changes, without one.
    bool Start(std::int32_t address1, std::int32_t address2);
    void Stop() { active_ = false; }

    bool Matches(std::int32_t address) const;
    bool Deliver(const FrameBlock& block);
    bool Take(FrameBlock& out);

private:
    const std::string name_;
    const std::int32_t id_;
    const Caller owner_;
    std::unique_ptr<vlk::NamedEvent> event_;
    bool active_ = false;
    std::int32_t address1_ = 0;
    std::int32_t address2_ = 0;
    CFrameQueue<FrameBlock> inbound_;
};

}  // namespace framehub
