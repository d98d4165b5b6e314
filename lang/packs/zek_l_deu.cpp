// The German language pack of the main program (ZEK_L_DEU.so): the built-in
// German table itself, so that the language dialog offers German beside the
// other packs and a user who chose another language can come back.

#include <algorithm>

#include "lang/language_pack.h"
#include "lang/zek_texts.h"

namespace {

template <typename Entry, typename Match>
const char* Find(std::span<const Entry> table, Match match)
{
    const auto it = std::find_if(table.begin(), table.end(), match);
    return it == table.end() ? nullptr : it->text;
}

const char* String(uint32_t id)
{
    return Find(vlk::ZekBuiltinTexts().strings, [id](const vlk::StringText& e) { return e.id == id; });
}

const char* Dialog(uint32_t dialog, uint32_t control)
{
    return Find(vlk::ZekBuiltinTexts().dialogs,
                [=](const vlk::DialogText& e) { return e.dialog == dialog && e.control == control; });
}

const char* Menu(uint32_t menu, uint32_t command)
{
    return Find(vlk::ZekBuiltinTexts().menus,
                [=](const vlk::MenuText& e) { return e.menu == menu && e.command == command; });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const VlkLanguagePack* vlk_language_pack(void)
{
    static const VlkLanguagePack pack{VLK_LANGUAGE_PACK_ABI, 0x0407, String, Dialog, Menu};
    return &pack;
}
