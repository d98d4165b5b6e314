/*
 * Loads and saves the print settings and the column widths under the current user's registry key.
 * Two tables tie each value name to a member of the configuration, and both loading and saving
 * walk them, so the two directions cannot drift apart. Loading starts from the defaults and
 * replaces only what it can read and accept, so it has no failure to report. Column widths live
 * under a separate key, one value for each column.
 */
#include "pagewright/print_config.h"

#include "lang/resource_table.h"

#include <algorithm>
#include <cstdio>

namespace vlk {
namespace {

constexpr std::uint32_t kDefaultPageHeader = 103;
constexpr std::uint32_t kDefaultPageFooter = 104;

// One DWORD setting: its value name, the member it fills and the inclusive range accepted on
// loading.
struct NumberValue {
    const char* name;
    std::int32_t CPrintConfig::*field;
    std::int32_t min;
    std::int32_t max;
};

struct TextValue {
    const char* name;
    std::string CPrintConfig::*field;
};

// A new row here is enough to have a member both loaded and saved. Renaming a value makes settings
// already stored under the old name fall back to their defaults.
constexpr NumberValue kNumbers[] = {
    {"rcMarginMM.left", &CPrintConfig::left_margin, kMarginMin, kMarginMax},
    {"rcMarginMM.right", &CPrintConfig::right_margin, kMarginMin, kMarginMax},
    {"rcMarginMM.top", &CPrintConfig::top_margin, kMarginMin, kMarginMax},
    {"rcMarginMM.bottom", &CPrintConfig::bottom_margin, kMarginMin, kMarginMax},
    {"iFtHead", &CPrintConfig::header_font_size, kFontSizeMin, kFontSizeMax},
    {"iFtFoot", &CPrintConfig::footer_font_size, kFontSizeMin, kFontSizeMax},
    {"iFtPrint", &CPrintConfig::table_font_size, kFontSizeMin, kFontSizeMax},
};

constexpr TextValue kTexts[] = {
    {"csFtHead", &CPrintConfig::header_font},
    {"csFtFoot", &CPrintConfig::footer_font},
    {"csFtPrint", &CPrintConfig::table_font},
    {"csPageHead", &CPrintConfig::page_header},
    {"csPageFooter", &CPrintConfig::page_footer},
};

constexpr const char* kColumnWidthsLeaf = "print.listpos";

std::string ColumnValueName(int column)
{
    // Sixteen bytes hold the longest result: four for "COL_", eleven for the lowest 32-bit number
    // with its sign, and the terminator. Column 7 gives "COL_007"; column 1234 simply gets four
    // digits.
    char name[16];
    std::snprintf(name, sizeof name, "COL_%03d", column);
    return name;
}

}  // namespace

// Only the two page texts come from the language resources. The other members stay as a new
// CPrintConfig has them.
CPrintConfig DefaultPrintConfig(const ResourceTable& texts)
{
    CPrintConfig config;
    config.page_header = texts.String(kDefaultPageHeader);
    config.page_footer = texts.String(kDefaultPageFooter);
    return config;
}

// For the name "abc" and the leaf "print.listpos" this gives Software\VLK\abc\print.listpos.
std::string DriverKeyPath(std::string_view settings_name, std::string_view leaf)
{
    return "Software\\VLK\\" + std::string(settings_name) + "\\" + std::string(leaf);
}

CPrintConfig LoadPrintConfig(std::string_view settings_name, const ResourceTable& texts)
{
    CPrintConfig config = DefaultPrintConfig(texts);
    RegistryKey key;
    if (RegistryKey::Open(RegHive::CurrentUser, DriverKeyPath(settings_name, "PrintConfigData"), true, key) !=
        RegStatus::Ok)
        return config;
    for (const NumberValue& v : kNumbers) {
        std::uint32_t stored = 0;
        // The comparison is unsigned, so a stored 0xFFFFFFFF counts as a huge number and not as
        // -1, and fails the upper bound. A refused number leaves its default in place and does not
        // stop the others.
        if (key.ReadDword(v.name, stored) == RegStatus::Ok &&
            stored >= static_cast<std::uint32_t>(v.min) && stored <= static_cast<std::uint32_t>(v.max))
            config.*v.field = static_cast<std::int32_t>(stored);
    }
    for (const TextValue& v : kTexts) {
        std::string stored;
        if (key.ReadString(v.name, stored) == RegStatus::Ok)
            config.*v.field = std::move(stored);
    }
    return config;
}

// Stops at the first failure and returns its status. Values written before that point stay
// written, numbers before texts.
RegStatus SavePrintConfig(std::string_view settings_name, const CPrintConfig& config)
{
    RegistryKey key;
    if (const RegStatus opened =
            RegistryKey::Open(RegHive::CurrentUser, DriverKeyPath(settings_name, "PrintConfigData"), true, key);
        opened != RegStatus::Ok)
        return opened;
    for (const NumberValue& v : kNumbers)
        if (const RegStatus s = key.WriteDword(v.name, static_cast<std::uint32_t>(config.*v.field));
            s != RegStatus::Ok)
            return s;
    for (const TextValue& v : kTexts)
        if (const RegStatus s = key.WriteString(v.name, config.*v.field); s != RegStatus::Ok)
            return s;
    return RegStatus::Ok;
}

std::vector<std::optional<int>> LoadColumnWidths(std::string_view settings_name, int columns)
{
    // Each entry starts without a value, which tells the caller that no width is stored for that
    // column. A negative count gives an empty list.
    std::vector<std::optional<int>> widths(static_cast<std::size_t>(std::max(columns, 0)));
    RegistryKey key;
    if (RegistryKey::Open(RegHive::CurrentUser, DriverKeyPath(settings_name, kColumnWidthsLeaf), true, key) !=
        RegStatus::Ok)
        return widths;
    for (int c = 0; c < columns; ++c) {
        std::uint32_t width = 0;
        // Unlike a margin or font size out of range, a width that is too large is not dropped but
        // cut to kMaxColumnWidth.
        if (key.ReadDword(ColumnValueName(c), width) == RegStatus::Ok)
            widths[static_cast<std::size_t>(c)] =
                static_cast<int>(std::min<std::uint32_t>(width, static_cast<std::uint32_t>(kMaxColumnWidth)));
    }
    return widths;
}

void SaveColumnWidths(std::string_view settings_name, const std::vector<int>& widths)
{
    RegistryKey key;
    if (RegistryKey::Open(RegHive::CurrentUser, DriverKeyPath(settings_name, kColumnWidthsLeaf), true, key) !=
        RegStatus::Ok)
        return;
    // A negative width is stored as 0, since the cast to unsigned would otherwise turn it into a
    // huge one.
    for (std::size_t c = 0; c < widths.size(); ++c)
        key.WriteDword(ColumnValueName(static_cast<int>(c)), static_cast<std::uint32_t>(std::max(widths[c], 0)));
}

}  // namespace vlk
