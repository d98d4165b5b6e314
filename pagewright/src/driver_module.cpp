/*
 * Formats the driver's version line and selects the language of the resource table that its texts
 * come from.
 */
#include "pagewright/driver_module.h"

#include "lang/language_support.h"
#include "lang/pagewright_texts.h"

namespace vlk {
namespace {

constexpr std::uint32_t kVersionLine = 106;

}  // namespace

std::string VersionLine(const VlkModuleVersion& version)
{
    return PagewrightResources().FormatString(
        kVersionLine, {FormatVersion(version), std::string(version.legal_copyright ? version.legal_copyright : "")});
}

void UseDriverLanguage(const CDriverModule& module, const std::string& settings_name)
{
    CLanguageSupport support("PAGEWRIGHT", "Software\\VLK\\" + settings_name + "\\Settings", module.version);
    support.SetSearchFolders({module.folder});
    // When no language loads, the table is given a null pack instead.
    if (!support.LoadBestLanguage(PagewrightResources()))
        PagewrightResources().UsePack(nullptr);
}

}  // namespace vlk
