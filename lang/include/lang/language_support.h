#pragma once
// Finding, checking and loading the language pack of a program.
//
// Packs are shared libraries "<application key>_L_<ABBR>.so" beside the
// program (then in ../lib/vlk, where an installation puts them). A pack is
// usable when it loads as a pack, its version record carries exactly the
// program's four version numbers and its language is not 0. The wanted
// language is the user's "Language" value (a three-letter abbreviation of
// the language table, any case) under HKCU "Software\VLK\<key>\Settings",
// else the system's language. Languages are Windows primary language ids
// (the low 10 bits of a LANGID): DEU 0x07, ENG 0x09, FRA 0x0C, ...
// No Qt here; the program supplies display names if it has better ones.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/language_pack.h"

namespace vlk {

class ResourceTable;

struct LanguageEntry {
    const char* abbreviation;  // as Windows names languages ("DEU")
    std::uint16_t language;    // primary language id
    const char* iso639;        // the POSIX locale's language code ("de")
};

// The 69 languages, in their fixed order.
std::span<const LanguageEntry> LanguageTable();
// 0 when the abbreviation is not in the table (case-insensitive).
std::uint16_t LanguageOfAbbreviation(std::string_view abbreviation);
// The first entry's abbreviation ("" when none): 0x1A gives "HRV".
std::string AbbreviationOfLanguage(std::uint16_t language);
// The first entry's language code ("" when none): 0x07 gives "de".
std::string Iso639OfLanguage(std::uint16_t language);
// "de_DE.UTF-8" -> 0x07; "C", "POSIX", "" and unknown codes -> 0.
std::uint16_t LanguageOfLocaleName(std::string_view locale);
// The language of the messages locale (LC_ALL, else LC_MESSAGES, else LANG).
std::uint16_t SystemDefaultLanguage();

class CLanguageSupport {
public:
    using DisplayNameFn = std::function<std::string(const LanguageEntry& entry)>;

    // An empty registry key becomes "Software\VLK\<application key>\Settings".
    // program_version: the version every usable pack must carry.
    CLanguageSupport(std::string application_key, std::string registry_key, const VlkModuleVersion& program_version);
    ~CLanguageSupport();

    // Where packs are looked for, in order; by default the program's folder
    // and its ../lib/vlk, or the folders of $VLK_LANGUAGE_DIRS (separated
    // by ':') when it is set.
    void SetSearchFolders(std::vector<std::filesystem::path> folders) { folders_ = std::move(folders); }
    // Names shown in the selection list; by default the abbreviation. Cut
    // to 40 characters.
    void SetDisplayName(DisplayNameFn display_name) { display_name_ = std::move(display_name); }
    // The language used when the user has chosen none (tests set it).
    void SetSystemLanguage(std::uint16_t language) { system_language_ = language; }

    std::uint16_t GetWantedLanguage();
    // The usable packs, in search order; their names and languages below.
    int EnumerateLanguages();
    // Loads the first usable pack of the wanted language into table and
    // saves the choice. False (built-in texts stay) when none matches.
    bool LoadBestLanguage(ResourceTable& table);
    void SaveLanguage(std::uint16_t language);
    // The language of the index-th usable pack (0 when out of range), saved.
    std::uint16_t SelectLanguageByIndex(int index);

    std::uint16_t current_language() const { return current_language_; }
    const std::vector<std::string>& usable_names() const { return usable_names_; }
    const std::vector<std::uint16_t>& usable_languages() const { return usable_languages_; }
    const std::vector<std::filesystem::path>& library_files() const { return library_files_; }
    const std::string& registry_key() const { return registry_key_; }

private:
    struct Usable {
        std::shared_ptr<const LoadedLanguagePack> pack;
        std::uint16_t language = 0;
    };
    Usable CheckPack(const std::filesystem::path& file) const;
    std::vector<std::filesystem::path> PackFiles() const;

    std::string application_key_;
    std::string registry_key_;
    VlkModuleVersion program_version_;
    std::vector<std::filesystem::path> folders_;
    DisplayNameFn display_name_;
    std::uint16_t system_language_;
    std::uint16_t current_language_ = 0;
    std::shared_ptr<const LoadedLanguagePack> loaded_;
    std::vector<std::filesystem::path> library_files_;
    std::vector<std::string> usable_names_;
    std::vector<std::uint16_t> usable_languages_;
};

}  // namespace vlk
