/*
 * Keeps a filter of two addresses that matches only once started, and starting is refused while no
 * event is set.
 */
#include "framehub/hub_monitor.h"

namespace framehub {

bool CHubMonitor::Start(std::int32_t address1, std::int32_t address2)
{
    if (!HasEvent())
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

}  // namespace framehub
