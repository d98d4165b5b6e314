#pragma once
// The print driver's own file as its language support needs it: the folder
// its language packs lie in and the version record every pack must match.
// The library takes them from its own file; the demo and the tests give
// their own. Choosing the driver's texts for a settings name: the pack
// "PAGEWRIGHT_L_<ABBR>.so" of the language named by "Language" under HKCU
// "Software\VLK\<settings name>\Settings" (else the system's language)
// becomes the source of the driver's texts and stays loaded; without one
// the built-in English texts are used. No Qt here. GUI thread only (the
// driver's text table is not guarded).

#include <filesystem>
#include <string>

#include "platform/module_version.h"

namespace vlk {

struct CDriverModule {
    std::filesystem::path folder;
    VlkModuleVersion version{};
};

// "1.0.0.0, Copyright (C) ..." filled into string 106.
std::string VersionLine(const VlkModuleVersion& version);

void UseDriverLanguage(const CDriverModule& module, const std::string& settings_name);

}  // namespace vlk
