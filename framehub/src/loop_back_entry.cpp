#include "framehub/loop_back_entry.h"

#include <sdbus-c++/Error.h>

#include <thread>

namespace framehub {

CLoopBackEntry::CLoopBackEntry(int index, const CServerContext& context)
    : CServerWorker(index, context), mapping_(kind().prog_id, kind().layout, context.timing)
{
}

CLoopBackEntry::~CLoopBackEntry()
{
    Stop();
}

bool CLoopBackEntry::Connect()
{
    const auto& timing = context_.timing;
    try {
        if (!ResolveClsid(mapping_))
            return false;
        if (mapping_.NameHasOwner()) {
            mapping_.Attach();
            return true;
        }
        if (mapping_.Attached() || !mapping_.Activate())
            return false;
        for (int i = 0; i < timing.loop_back_poll_attempts && !mapping_.NameHasOwner(); ++i)
            std::this_thread::sleep_for(timing.loop_back_poll_interval);
        mapping_.Attach();
        return true;
    } catch (const sdbus::Error&) {
        return false;
    }
}

void CLoopBackEntry::AddMapping(const CMappingEntry& entry)
{
    Ask([this, entry] { MapNow(entry); });
}

void CLoopBackEntry::MapNow(const CMappingEntry& entry)
{
    if (!Connect())
        return;
    try {
        mapping_.AddMapping(context_.hub_id, entry);
    } catch (const sdbus::Error&) {
    }
}

}  // namespace framehub
