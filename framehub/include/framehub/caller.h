#pragma once
// Who made an automation call: the calling process and the bus connection it
// used. Client and monitor ids belong to the process that registered them.

#include "platform/bus_callers.h"

namespace framehub {

using Caller = vlk::BusCaller;

}  // namespace framehub
