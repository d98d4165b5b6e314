#include "framehub/hub_journal.h"

namespace framehub {

vlk::CJournal& HubJournal()
{
    static vlk::CJournal journal("framehub");
    return journal;
}

}  // namespace framehub
