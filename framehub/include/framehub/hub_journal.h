#pragma once
// The hub's one journal for failures that have no caller to return to
// (calls to servers and to the bus daemon whose result nobody waits for):
// one line a kind every 10 s at most, for all servers together.

#include "platform/journal.h"

namespace framehub {

vlk::Journal& HubJournal();

}  // namespace framehub
