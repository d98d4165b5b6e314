#pragma once
// The page setup of the print driver (CPrintConfig) and where it is kept:
// HKCU "Software\VLK\<settings name>\PrintConfigData", one value per field,
// margins and sizes as DWORD, names and texts as strings. A value that is
// missing, unreadable or out of its range keeps its default. No Qt here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace vlk {

class ResourceTable;

// The ranges the page setup accepts.
inline constexpr std::int32_t kMarginMin = 0;  // millimetres
inline constexpr std::int32_t kMarginMax = 300;
inline constexpr std::int32_t kFontSizeMin = 1;  // points
inline constexpr std::int32_t kFontSizeMax = 144;

struct CPrintConfig {
    std::int32_t left_margin = 10;  // millimetres
    std::int32_t right_margin = 10;
    std::int32_t top_margin = 10;
    std::int32_t bottom_margin = 10;
    std::string header_font = "Arial";
    std::string footer_font = "Times New Roman";
    std::string table_font = "Arial";
    std::int32_t header_font_size = 12;  // points
    std::int32_t footer_font_size = 6;
    std::int32_t table_font_size = 8;
    std::string page_header;  // lines end in "\r\n"
    std::string page_footer;

    friend bool operator==(const CPrintConfig&, const CPrintConfig&) = default;
};

// The defaults, with the page header and footer texts of the driver's
// current language (strings 103 and 104).
CPrintConfig DefaultPrintConfig(const ResourceTable& texts);

// "Software\VLK\<settings name>\<leaf>".
std::string DriverKeyPath(std::string_view settings_name, std::string_view leaf);

// Reads the page setup of a settings name; the key is created when missing.
CPrintConfig LoadPrintConfig(std::string_view settings_name, const ResourceTable& texts);
// Writes all twelve values.
RegStatus SavePrintConfig(std::string_view settings_name, const CPrintConfig& config);

// The print dialog's column widths in pixels, kept under
// "Software\VLK\<settings name>\print.listpos" as "COL_000", "COL_001", ...
// A width is at most kMaxColumnWidth; one that is missing or not a DWORD
// is none (the column keeps its own).
inline constexpr int kMaxColumnWidth = 32767;
std::vector<std::optional<int>> LoadColumnWidths(std::string_view settings_name, int columns);
void SaveColumnWidths(std::string_view settings_name, const std::vector<int>& widths);

}  // namespace vlk
