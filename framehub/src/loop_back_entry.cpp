#include "framehub/loop_back_entry.h"

#include <sdbus-c++/Error.h>

#include <string>

#include "framehub/hub_journal.h"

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
    try {
        if (!ResolveClsid(mapping_))
            return false;
        // A server attached before whose name went is not started again.
        if (mapping_.Attached() && !mapping_.NameHasOwner())
            return false;
        if (!vlk::Runs(mapping_.Start()))
            return false;
        mapping_.Attach();
        return true;
    } catch (const sdbus::Error& error) {
        const std::string server = kind().prog_id;
        HubJournal().Report("connect " + server, "cannot reach " + server + ": " + error.getMessage());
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
    } catch (const sdbus::Error& error) {
        const std::string server = kind().prog_id;
        HubJournal().Report("AddMapping", "AddMapping at " + server + " failed: " + error.getMessage());
    }
}

}  // namespace framehub
