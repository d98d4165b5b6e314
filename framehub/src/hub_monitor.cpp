#include "framehub/hub_monitor.h"

#include "platform/events.h"

namespace framehub {

CHubMonitor::CHubMonitor(std::string name, std::int32_t id, Caller owner)
    : name_(std::move(name)), id_(id), owner_(std::move(owner))
{
}

CHubMonitor::~CHubMonitor() = default;

bool CHubMonitor::SetEventName(const std::string& event_name)
{
    event_.reset();
    event_ = vlk::NamedEvent::CreateOrOpen(event_name);
    return event_ != nullptr;
}

bool CHubMonitor::Start(std::int32_t address1, std::int32_t address2)
{
    if (!event_)
        return false;
    address1_ = address1;
    address2_ = address2;
    active_ = true;
    return true;
}

bool CHubMonitor::Matches(std::int32_t address) const
{
    return active_ && (address == address1_ || address == address2_);
}

bool CHubMonitor::Deliver(const FrameBlock& block)
{
    if (!inbound_.Put(block))
        return false;
    if (event_)
        event_->Set();
    return true;
}

bool CHubMonitor::Take(FrameBlock& out)
{
    return inbound_.Take(out);
}

}  // namespace framehub
