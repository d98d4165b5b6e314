#pragma once
// The three lookups of a language pack over its static tables of texts,
// in the form the pack's export hands out:
//
//   static const VlkLanguagePack pack{VLK_LANGUAGE_PACK_ABI, language,
//       PackString<kStrings>, PackDialog<kDialogs>, PackMenu<kMenus>};

#include <stdint.h>

#include <algorithm>
#include <iterator>

#include "lang/resource_table.h"

namespace vlk {

template <const auto& kTable, typename Match>
const char* FindPackText(Match match)
{
    const auto it = std::find_if(std::begin(kTable), std::end(kTable), match);
    return it == std::end(kTable) ? nullptr : it->text;
}

template <const auto& kStrings>
const char* PackString(uint32_t id)
{
    return FindPackText<kStrings>([id](const StringText& e) { return e.id == id; });
}

template <const auto& kDialogs>
const char* PackDialog(uint32_t dialog, uint32_t control)
{
    return FindPackText<kDialogs>([=](const DialogText& e) { return e.dialog == dialog && e.control == control; });
}

template <const auto& kMenus>
const char* PackMenu(uint32_t menu, uint32_t command)
{
    return FindPackText<kMenus>([=](const MenuText& e) { return e.menu == menu && e.command == command; });
}

}  // namespace vlk
