/*
 * Opens a language pack library and hands it out only when both its exports are found and both
 * records carry the expected ABI number. Load goes through these checks in order; the first that
 * fails ends it with null and, if the caller passed a string, a reason. The object it returns owns
 * the library along with the pointers obtained from it.
 */
#include "lang/language_pack.h"

#include "platform/dynamic_library.h"

namespace vlk {
namespace {

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

template <typename Fn>
Fn Export(const DynamicLibrary& library, const char* name, std::string* error)
{
    std::string detail;
    const Fn fn = library.Function<Fn>(name, &detail);
    if (!fn)
        SetError(error, detail.empty() ? library.file() + ": no export " + name : detail);
    return fn;
}

}  // namespace

std::shared_ptr<const LoadedLanguagePack> LoadedLanguagePack::Load(const std::string& file, std::string* error)
{
    std::unique_ptr<DynamicLibrary> library = DynamicLibrary::Open(file, error);
    if (!library)
        return nullptr;
    const auto version_fn = Export<VlkModuleVersionFn>(*library, "vlk_module_version", error);
    // Skipped once the first lookup has failed, so that the error names the export that was missed
    // first.
    const auto pack_fn = version_fn ? Export<VlkLanguagePackFn>(*library, "vlk_language_pack", error) : nullptr;
    if (!pack_fn)
        return nullptr;
    const VlkModuleVersion* version = version_fn();
    if (!version || version->abi != VLK_MODULE_VERSION_ABI) {
        SetError(error, file + ": version record of an unknown layout");
        return nullptr;
    }
    const VlkLanguagePack* pack = pack_fn();
    if (!pack || pack->abi != VLK_LANGUAGE_PACK_ABI) {
        SetError(error, file + ": language pack of another ABI (" + (pack ? std::to_string(pack->abi) : "none") +
                            ", expected " + std::to_string(VLK_LANGUAGE_PACK_ABI) + ")");
        return nullptr;
    }
    // Both records belong to the library, so whoever shares this object also keeps them valid.
    return std::shared_ptr<const LoadedLanguagePack>(new LoadedLanguagePack(std::move(library), pack, version));
}

LoadedLanguagePack::LoadedLanguagePack(std::unique_ptr<DynamicLibrary> library, const VlkLanguagePack* pack,
                                       const VlkModuleVersion* version)
    : library_(std::move(library)), pack_(pack), version_(version)
{
}

LoadedLanguagePack::~LoadedLanguagePack() = default;

}  // namespace vlk
