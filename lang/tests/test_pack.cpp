// A language pack for the tests: a few English texts of the main program.
// TEST_PACK_ABI builds a variant that claims another ABI; TEST_PACK_NONE one
// without the pack export.

#include "lang/language_pack.h"

#ifndef TEST_PACK_NONE

#ifndef TEST_PACK_ABI
#define TEST_PACK_ABI VLK_LANGUAGE_PACK_ABI
#endif

namespace {

const char* StringText(uint32_t id)
{
    switch (id) {
    case 1451:
        return "Wrong file";
    case 90001:
        return "only in the pack";
    default:
        return nullptr;
    }
}

const char* DialogText(uint32_t dialog, uint32_t control)
{
    return dialog == 173 && control == 0 ? "Hardware type" : nullptr;
}

const char* MenuText(uint32_t menu, uint32_t command)
{
    return menu == 128 && command == 2857 ? "Open" : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const VlkLanguagePack* vlk_language_pack(void)
{
    static const VlkLanguagePack pack{TEST_PACK_ABI, 0x0409, StringText, DialogText, MenuText};
    return &pack;
}

#endif
