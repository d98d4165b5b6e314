#pragma once
// One registered monitor: a passive observer that receives copies of the
// frames, in both directions, whose frame address is one of its two filter
// addresses while it is active. Guarded by the hub lock.

#include <cstdint>

#include "framehub/hub_registration.h"

namespace framehub {

class CHubMonitor : public CHubRegistration {
public:
    using CHubRegistration::CHubRegistration;

    // Needs an event: false, and nothing changes, without one.
    bool Start(std::int32_t address1, std::int32_t address2);
    void Stop() { active_ = false; }

    bool Matches(std::int32_t address) const;

private:
    bool active_ = false;
    std::int32_t address1_ = 0;
    std::int32_t address2_ = 0;
};

}  // namespace framehub
