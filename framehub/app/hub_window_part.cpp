/*
 * Puts the window's factory into the table the program calls; HubWindowPart() gives out one static
 * entry pointing at that table, so the reference stays valid.
 */
#include "hub_window_part.h"

#include "hub_view.h"
#include "hub_window.h"
#include "ui/server_window_part.h"

namespace framehub {

namespace {

std::unique_ptr<CHubView> MakeWindow(CHubCore& core, CHubViewEvents events)
{
    return std::make_unique<CHubWindow>(core, std::move(events));
}

constexpr CHubWindowTable kWindows{MakeWindow};

}  // namespace

const vlk::VlkWindowPartEntry& HubWindowPart()
{
    static constexpr vlk::VlkWindowPartEntry kEntry = vlk::ServerWindowPartEntry("framehub", &kWindows);
    return kEntry;
}

}  // namespace framehub
