// The print driver's settings, of any bytes, as key files of a user hive of
// the fuzzer's own: the page setup keeps every number within its range and
// takes a value only of its type (else the default stays), a text as the
// key holds it; every column width of print.listpos is at most the bound.
//
// Input: the text of the "PrintConfigData" key up to the first 0xFF byte,
// the text of the "print.listpos" key after it.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz_checks.h"
#include "key_file.h"
#include "lang/pagewright_texts.h"
#include "pagewright/print_config.h"

namespace fuzzcheck {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsName = "FUZZ";
constexpr int kColumns = 4;

// A user hive of this process in memory (/dev/shm, where there is one),
// gone with it.
fs::path HiveFolder()
{
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("vlk-print-fuzz-" + std::to_string(::getpid()));
}

struct Hive {
    const fs::path root = HiveFolder();
    Hive() { ::setenv("VLK_USER_REGISTRY", root.c_str(), 1); }
    ~Hive()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// The key's file holds text (the key is made at the first use).
void PutKey(std::string_view leaf, std::string_view text)
{
    const std::string path = vlk::DriverKeyPath(kSettingsName, leaf);
    const fs::path file = vlk::KeyFilePath(vlk::RegHive::CurrentUser, path);
    std::error_code ec;
    if (!fs::exists(file.parent_path(), ec)) {
        vlk::RegistryKey key;
        vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, path, true, key);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The number the key holds under name within [min, max], else fallback.
std::int32_t Expected(const vlk::registry::KeyFile& key, const char* name, std::int32_t min, std::int32_t max,
                      std::int32_t fallback)
{
    const auto* v = key.Find(name);
    if (!v || v->type != vlk::registry::RegValue::Type::Dword || v->dword < static_cast<std::uint32_t>(min) ||
        v->dword > static_cast<std::uint32_t>(max))
        return fallback;
    return static_cast<std::int32_t>(v->dword);
}

std::string Expected(const vlk::registry::KeyFile& key, const char* name, const std::string& fallback)
{
    const auto* v = key.Find(name);
    return v && v->type == vlk::registry::RegValue::Type::String ? v->text : fallback;
}

}  // namespace

std::string CheckPrintSettings(Input input)
{
    static const Hive hive;
    const std::string_view all(reinterpret_cast<const char*>(input.data()), input.size());
    const std::size_t split = std::min(all.find('\xff'), all.size());
    const std::string_view config_text = all.substr(0, split);
    const std::string_view widths_text = split < all.size() ? all.substr(split + 1) : std::string_view();
    PutKey("PrintConfigData", config_text);
    PutKey("print.listpos", widths_text);

    const vlk::CPrintConfig d = vlk::DefaultPrintConfig(vlk::PagewrightResources());
    const vlk::CPrintConfig got = vlk::LoadPrintConfig(kSettingsName, vlk::PagewrightResources());
    const auto key = vlk::registry::ParseKeyFile(config_text);
    using vlk::kFontSizeMax;
    using vlk::kFontSizeMin;
    using vlk::kMarginMax;
    using vlk::kMarginMin;
    const bool numbers =
        got.left_margin == Expected(key, "rcMarginMM.left", kMarginMin, kMarginMax, d.left_margin) &&
        got.right_margin == Expected(key, "rcMarginMM.right", kMarginMin, kMarginMax, d.right_margin) &&
        got.top_margin == Expected(key, "rcMarginMM.top", kMarginMin, kMarginMax, d.top_margin) &&
        got.bottom_margin == Expected(key, "rcMarginMM.bottom", kMarginMin, kMarginMax, d.bottom_margin) &&
        got.header_font_size == Expected(key, "iFtHead", kFontSizeMin, kFontSizeMax, d.header_font_size) &&
        got.footer_font_size == Expected(key, "iFtFoot", kFontSizeMin, kFontSizeMax, d.footer_font_size) &&
        got.table_font_size == Expected(key, "iFtPrint", kFontSizeMin, kFontSizeMax, d.table_font_size);
    if (!numbers)
        return "a number of the page setup is not the stored one within its range, nor the default";
    const bool texts = got.header_font == Expected(key, "csFtHead", d.header_font) &&
                       got.footer_font == Expected(key, "csFtFoot", d.footer_font) &&
                       got.table_font == Expected(key, "csFtPrint", d.table_font) &&
                       got.page_header == Expected(key, "csPageHead", d.page_header) &&
                       got.page_footer == Expected(key, "csPageFooter", d.page_footer);
    if (!texts)
        return "a text of the page setup is not the stored one, nor the default";

    const auto widths = vlk::LoadColumnWidths(kSettingsName, kColumns);
    if (widths.size() != static_cast<std::size_t>(kColumns))
        return "not one width per column";
    for (const auto& width : widths) {
        if (width && (*width < 0 || *width > vlk::kMaxColumnWidth))
            return "a column width beyond its bound";
    }
    return {};
}

}  // namespace fuzzcheck
