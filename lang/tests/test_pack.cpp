// A language pack for the tests: a few English texts of the main program.
// TEST_PACK_ABI builds a variant that claims another ABI; TEST_PACK_NONE one
// without the pack export; TEST_PACK_FORMAT one with texts whose printf
// conversions agree with the built-in ones, and one whose do not.

#include "lang/language_pack.h"

#ifndef TEST_PACK_NONE

#ifndef TEST_PACK_ABI
#define TEST_PACK_ABI VLK_LANGUAGE_PACK_ABI
#endif
#ifndef TEST_PACK_LANGUAGE
#define TEST_PACK_LANGUAGE 0x0409
#endif

namespace {

const char* StringText(uint32_t id)
{
    switch (id) {
    case 1451:
        return "Wrong file";
    case 90001:
        return "only in the pack";
#ifdef TEST_PACK_FORMAT
    case 1474:
        return "between %2.2f s and %3.2f s";
#endif
    default:
        return nullptr;
    }
}

const char* DialogText(uint32_t dialog, uint32_t control)
{
#ifdef TEST_PACK_FORMAT
    if (dialog == 100 && control == 1098)
        return "%s%n";
#endif
    return dialog == 173 && control == 0 ? "Hardware type" : nullptr;
}

const char* MenuText(uint32_t menu, uint32_t command)
{
    return menu == 128 && command == 2857 ? "Open" : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const VlkLanguagePack* vlk_language_pack(void)
{
    static const VlkLanguagePack pack{TEST_PACK_ABI, TEST_PACK_LANGUAGE, StringText, DialogText, MenuText};
    return &pack;
}

#endif
