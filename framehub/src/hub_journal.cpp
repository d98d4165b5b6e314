#include "framehub/hub_journal.h"

namespace framehub {

vlk::Journal& HubJournal()
{
    static vlk::Journal journal("framehub");
    return journal;
}

}  // namespace framehub
