#include "lang/language_support.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "lang/resource_table.h"
#include "platform/dbus_activation.h"
#include "platform/registry.h"

namespace vlk {
namespace {

// The numbers are primary languages without a region, to be compared with a pack's language after
// masking. HRV and SRB share 0x1A, so a search by number ends at HRV, the earlier one, while
// searches by abbreviation or ISO code tell them apart.
constexpr LanguageEntry kLanguages[] = {
    {"AFK", 0x36, "af"},  {"SQI", 0x1C, "sq"},  {"ARA", 0x01, "ar"},  {"HYE", 0x2B, "hy"},  {"ASM", 0x4D, "as"},
    {"AZE", 0x2C, "az"},  {"EUQ", 0x2D, "eu"},  {"BEL", 0x23, "be"},  {"BEN", 0x45, "bn"},  {"BGR", 0x02, "bg"},
    {"CAT", 0x03, "ca"},  {"CHS", 0x04, "zh"},  {"HRV", 0x1A, "hr"},  {"CSY", 0x05, "cs"},  {"DAN", 0x06, "da"},
    {"NLD", 0x13, "nl"},  {"ENG", 0x09, "en"},  {"ETI", 0x25, "et"},  {"FOS", 0x38, "fo"},  {"FAR", 0x29, "fa"},
    {"FIN", 0x0B, "fi"},  {"FRA", 0x0C, "fr"},  {"KAT", 0x37, "ka"},  {"DEU", 0x07, "de"},  {"ELL", 0x08, "el"},
    {"GUJ", 0x47, "gu"},  {"HEB", 0x0D, "he"},  {"HIN", 0x39, "hi"},  {"HUN", 0x0E, "hu"},  {"ISL", 0x0F, "is"},
    {"IND", 0x21, "id"},  {"ITA", 0x10, "it"},  {"JPN", 0x11, "ja"},  {"KAN", 0x4B, "kn"},  {"KAI", 0x60, "ks"},
    {"KAZ", 0x3F, "kk"},  {"KOK", 0x57, "kok"}, {"KOR", 0x12, "ko"},  {"LVI", 0x26, "lv"},  {"LTH", 0x27, "lt"},
    {"MKD", 0x2F, "mk"},  {"MSB", 0x3E, "ms"},  {"MAL", 0x4C, "ml"},  {"MAN", 0x58, "mni"}, {"MAR", 0x4E, "mr"},
    {"NEI", 0x61, "ne"},  {"NOR", 0x14, "no"},  {"ORI", 0x48, "or"},  {"PLK", 0x15, "pl"},  {"PTG", 0x16, "pt"},
    {"PAN", 0x46, "pa"},  {"ROM", 0x18, "ro"},  {"RUS", 0x19, "ru"},  {"SAN", 0x4F, "sa"},  {"SRB", 0x1A, "sr"},
    {"SND", 0x59, "sd"},  {"SKY", 0x1B, "sk"},  {"SLV", 0x24, "sl"},  {"ESP", 0x0A, "es"},  {"SVE", 0x1D, "sv"},
    {"TAM", 0x49, "ta"},  {"TAT", 0x44, "tt"},  {"TEL", 0x4A, "te"},  {"THA", 0x1E, "th"},  {"TRK", 0x1F, "tr"},
    {"UKR", 0x22, "uk"},  {"URD", 0x20, "ur"},  {"UZB", 0x43, "uz"},  {"VIT", 0x2A, "vi"},
};
static_assert(std::size(kLanguages) == 69);

// Locale codes that name a language of the table under another code.
constexpr std::pair<std::string_view, std::string_view> kLocaleAliases[] = {
    {"nb", "no"}, {"nn", "no"}, {"iw", "he"}, {"in", "id"}};

constexpr std::size_t kDisplayNameLimit = 40;
constexpr const char* kLanguageValue = "Language";

bool SameLetters(std::string_view a, std::string_view b)
{
    // tolower is undefined for negative values, hence the casts for bytes above 0x7F.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Cut at a character boundary of UTF-8.
std::string CutName(std::string name)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and don't count towards the limit.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
            continue;
        // True at the first byte of the 41st character: a name of 41 two-byte letters is cut from
        // 82 to 80 bytes.
        if (characters++ == kDisplayNameLimit) {
            name.resize(i);
            break;
        }
    }
    return name;
}

bool SameVersion(const VlkModuleVersion& a, const VlkModuleVersion& b)
{
    return std::equal(std::begin(a.version), std::end(a.version), std::begin(b.version));
}

const LanguageEntry* EntryOf(std::uint16_t language)
{
    const auto it = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                 [language](const LanguageEntry& e) { return e.language == language; });
    return it == std::end(kLanguages) ? nullptr : &*it;
}

// A non-empty VLK_LANGUAGE_DIRS replaces the default folders altogether. Otherwise a program in
// /opt/x/bin looks there and in /opt/x/lib/vlk.
std::vector<std::filesystem::path> DefaultFolders()
{
    if (const char* dirs = std::getenv("VLK_LANGUAGE_DIRS"); dirs && *dirs) {
        std::vector<std::filesystem::path> folders;
        std::string_view rest(dirs);
        while (!rest.empty()) {
            const auto end = std::min(rest.find(':'), rest.size());
            // Empty parts are skipped: "/a::/b" gives /a and /b. Without a further ':' the end is
            // the length of the rest, and the step below empties it, which ends the loop.
            if (end > 0)
                folders.emplace_back(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        return folders;
    }
    const auto folder = CurrentProgramPath().parent_path();
    if (folder.empty())
        return {};
    return {folder, folder.parent_path() / "lib" / "vlk"};
}

}  // namespace

std::span<const LanguageEntry> LanguageTable()
{
    return kLanguages;
}

std::uint16_t LanguageOfAbbreviation(std::string_view abbreviation)
{
    for (const LanguageEntry& e : kLanguages)
        if (SameLetters(e.abbreviation, abbreviation))
            return e.language;
    return 0;
}

std::string AbbreviationOfLanguage(std::uint16_t language)
{
    const LanguageEntry* entry = EntryOf(language);
    return entry ? entry->abbreviation : "";
}

std::string Iso639OfLanguage(std::uint16_t language)
{
    const LanguageEntry* entry = EntryOf(language);
    return entry ? entry->iso639 : "";
}

std::uint16_t LanguageOfLocaleName(std::string_view locale)
{
    // "de_DE.UTF-8" becomes "de" and yields 0x07; "nb_NO" becomes "nb", then "no" by its alias,
    // and yields 0x14. "C" matches nothing and yields 0.
    std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    for (const auto& [alias, target] : kLocaleAliases)
        if (SameLetters(code, alias))
            code = target;
    for (const LanguageEntry& e : kLanguages)
        if (SameLetters(e.iso639, code))
            return e.language;
    return 0;
}

std::uint16_t SystemDefaultLanguage()
{
    // The first variable that is set and not empty decides, even if its language is unknown:
    // LC_ALL=C gives 0 whatever LANG says.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return LanguageOfLocaleName(value);
    return 0;
}

// The default registry key is built from application_key_, since the parameter has been moved from
// by then; the class must therefore declare that member ahead of registry_key_.
CLanguageSupport::CLanguageSupport(std::string application_key, std::string registry_key,
                                   const VlkModuleVersion& program_version)
    : application_key_(std::move(application_key)),
      registry_key_(registry_key.empty() ? "Software\\VLK\\" + application_key_ + "\\Settings"
                                         : std::move(registry_key)),
      program_version_(program_version),
      folders_(DefaultFolders()),
      display_name_([](const LanguageEntry& e) { return std::string(e.abbreviation); }),
      system_language_(SystemDefaultLanguage())
{
}

CLanguageSupport::~CLanguageSupport() = default;

std::uint16_t CLanguageSupport::GetWantedLanguage()
{
    RegistryKey key;
    std::string abbreviation;
    // A stored value wins even if its abbreviation is unknown, which makes the result 0. The
    // system language counts only when the key or value can't be read.
    if (RegistryKey::Open(RegHive::CurrentUser, registry_key_, true, key) == RegStatus::Ok &&
        key.ReadString(kLanguageValue, abbreviation) == RegStatus::Ok)
        current_language_ = LanguageOfAbbreviation(abbreviation);
    else
        current_language_ = system_language_;
    return current_language_;
}

std::vector<std::filesystem::path> CLanguageSupport::PackFiles() const
{
    const std::string prefix = application_key_ + "_L_";
    std::vector<std::filesystem::path> files;
    for (const auto& folder : folders_) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Only regular files: a FIFO of a pack's name would hold the loader.
            if (name.starts_with(prefix) && name.ends_with(".so") && name.size() > prefix.size() + 3 &&
                it->is_regular_file(ec))
                files.push_back(it->path());
        }
    }
    return files;
}

// A pack is usable only if its version equals the program's in every part. Callers recognise a
// refusal by the null pack; the reason from Load is not passed on.
CLanguageSupport::Usable CLanguageSupport::CheckPack(const std::filesystem::path& file) const
{
    auto pack = LoadedLanguagePack::Load(file.string());
    if (!pack || !SameVersion(pack->version(), program_version_))
        return {};
    // The low ten bits are the primary language, so 0x0407 and other German regions all become
    // 0x07.
    const std::uint16_t language = pack->version().language & 0x3FF;
    return language == 0 ? Usable{} : Usable{std::move(pack), language};
}

int CLanguageSupport::EnumerateLanguages()
{
    library_files_.clear();
    usable_names_.clear();
    usable_languages_.clear();
    for (const auto& file : PackFiles()) {
        // Loaded just for this check and released at the end of the pass, so listing leaves no
        // pack open.
        const Usable usable = CheckPack(file);
        if (!usable.pack)
            continue;
        const LanguageEntry* entry = EntryOf(usable.language);
        library_files_.push_back(file);
        usable_languages_.push_back(usable.language);
        // A language outside the table is still offered, under its file name.
        usable_names_.push_back(CutName(entry ? display_name_(*entry) : file.filename().string()));
    }
    return static_cast<int>(usable_languages_.size());
}

bool CLanguageSupport::LoadBestLanguage(ResourceTable& table)
{
    const std::uint16_t wanted = GetWantedLanguage();
    if (wanted == 0)
        return false;
    EnumerateLanguages();
    // When several files have the wanted language, the first one listed is taken, so an earlier
    // folder goes before a later one.
    const auto it = std::find(usable_languages_.begin(), usable_languages_.end(), wanted);
    if (it == usable_languages_.end())
        return false;
    // Enumeration kept only the path, so the pack is loaded and checked anew; the file may have
    // changed in between.
    Usable usable = CheckPack(library_files_[static_cast<std::size_t>(it - usable_languages_.begin())]);
    if (!usable.pack || usable.language != wanted)
        return false;
    // Shared with the table, so the library stays loaded until both have let go of it.
    loaded_ = usable.pack;
    table.UsePack(std::move(usable.pack));
    current_language_ = wanted;
    SaveLanguage(wanted);
    return true;
}

void CLanguageSupport::SaveLanguage(std::uint16_t language)
{
    RegistryKey key;
    if (RegistryKey::Open(RegHive::CurrentUser, registry_key_, true, key) != RegStatus::Ok ||
        key.WriteString(kLanguageValue, AbbreviationOfLanguage(language)) != RegStatus::Ok)
        current_language_ = system_language_;
}

// Only stores the choice: the texts in use stay, and the next LoadBestLanguage picks it up. An
// index out of range returns 0 and saves nothing.
std::uint16_t CLanguageSupport::SelectLanguageByIndex(int index)
{
    EnumerateLanguages();
    if (index < 0 || index >= static_cast<int>(usable_languages_.size()))
        return 0;
    const std::uint16_t language = usable_languages_[static_cast<std::size_t>(index)];
    SaveLanguage(language);
    return language;
}

}  // namespace vlk
