#pragma once
// The binary interface of a language pack: a shared library
// "ZEK_L_<ABBR>.so" or "PAGEWRIGHT_L_<ABBR>.so" beside the program that
// exports its version record (vlk_module_version) and vlk_language_pack().

#include <stdint.h>

#include "platform/module_version.h"

#define VLK_LANGUAGE_PACK_ABI 1u

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VlkLanguagePack {
    uint32_t abi;       /* VLK_LANGUAGE_PACK_ABI */
    uint16_t language;  /* LANGID; its low 10 bits are the primary language */
    /* Each returns the UTF-8 text, or NULL when the pack does not have it. */
    const char* (*string_text)(uint32_t id);
    const char* (*dialog_text)(uint32_t dialog, uint32_t control);
    const char* (*menu_text)(uint32_t menu, uint32_t command);
} VlkLanguagePack;

const VlkLanguagePack* vlk_language_pack(void);

typedef const VlkLanguagePack* (*VlkLanguagePackFn)(void);

#ifdef __cplusplus
}

#include <memory>
#include <string>

namespace vlk {

class DynamicLibrary;

// A pack loaded from its file, kept loaded while any table uses it.
class LoadedLanguagePack {
public:
    // Null when the file cannot be loaded, lacks either export, or has
    // another ABI; the reason in *error.
    static std::shared_ptr<const LoadedLanguagePack> Load(const std::string& file,
                                                          std::string* error = nullptr);
    ~LoadedLanguagePack();

    const VlkLanguagePack& pack() const { return *pack_; }
    const VlkModuleVersion& version() const { return *version_; }

private:
    LoadedLanguagePack(std::unique_ptr<DynamicLibrary> library, const VlkLanguagePack* pack,
                       const VlkModuleVersion* version);
    std::unique_ptr<DynamicLibrary> library_;
    const VlkLanguagePack* pack_;
    const VlkModuleVersion* version_;
};

}  // namespace vlk
#endif
