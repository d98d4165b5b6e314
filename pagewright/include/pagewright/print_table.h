#pragma once
// A table as the print driver prints and exports it: the print dialog's
// list as it is at the moment (headings, pixel widths and alignments of
// the columns, the items), the caption blocks around it, and the text
// export of the table. Texts are UTF-8; widths in the export count
// characters (code points). No Qt here.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vlk {

enum class CellAlignment { Left, Centre, Right };

struct CPrintColumn {
    std::string heading;
    int width = 0;  // pixels in the list
    CellAlignment alignment = CellAlignment::Left;
};

struct CPrintRow {
    std::vector<std::string> texts;  // one per column
    bool separator = false;          // column 0 is a rule marker
};

struct CPrintTable {
    std::vector<CPrintColumn> columns;
    std::vector<CPrintRow> rows;

    // Nothing to print: no columns or no items.
    bool IsEmpty() const { return columns.empty() || rows.empty(); }
};

// "\r\n" title "\r\n".
std::string TitleBlock(std::string_view title);
// "\r\n" [second heading "\r\n"] version line "\r\n" print-date line "\r\n";
// the heading's line only when it is not empty.
std::string ClosingBlock(std::string_view second_heading, std::string_view version_line,
                         std::string_view date_line);

// Characters of a UTF-8 text (bytes that do not start a character do not count).
std::size_t CharacterCount(std::string_view text);

// The table part of the export: each column as wide as its longest text
// (heading or non-separator item) plus two blanks, dash lines around the
// headings, a separator item as a dash line, lines ending in "\r\n".
std::string ExportTableText(const CPrintTable& table);

// The whole export file: page header text and title block, a line break,
// the table, two line breaks, page footer text and closing block.
std::string ExportFileText(std::string_view page_header, std::string_view title_block, const CPrintTable& table,
                           std::string_view page_footer, std::string_view closing_block);

// Writes the text as the new content of the file (a temporary file beside
// it, synced and renamed), so that a failed write leaves no cut file. False
// when any step failed.
bool WriteExportFile(const std::filesystem::path& file, std::string_view text);

}  // namespace vlk
