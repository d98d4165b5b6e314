/*
 * Turns a table into the plain text of an export file, with dash lines, padded columns and CR LF
 * line ends. ExportFileText() joins page header, title block, table, page footer and closing block
 * in that order, and WriteExportFile() stores the result. Column widths are measured over the
 * whole table first, because dash lines and padding both depend on them.
 */
#include "pagewright/print_table.h"

#include <algorithm>
#include <span>

#include "platform/atomic_file.h"

namespace vlk {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kColumnGap = 2;

std::string Padded(std::string_view text, std::size_t width)
{
    std::string padded(text);
    // The min keeps the unsigned subtraction from wrapping: a text longer than width comes back
    // whole and without blanks.
    padded.append(width - std::min(width, CharacterCount(text)), ' ');
    return padded;
}

std::vector<std::size_t> ExportWidths(const CPrintTable& table)
{
    std::vector<std::size_t> widths;
    for (const CPrintColumn& column : table.columns)
        widths.push_back(CharacterCount(column.heading));
    for (const CPrintRow& row : table.rows) {
        // Separators are drawn as dashes, so their texts must not widen a column.
        if (row.separator)
            continue;
        for (std::size_t i = 0; i < widths.size() && i < row.texts.size(); ++i)
            widths[i] = std::max(widths[i], CharacterCount(row.texts[i]));
    }
    return widths;
}

}  // namespace

std::string TitleBlock(std::string_view title)
{
    std::string block(kLineEnd);
    block.append(title).append(kLineEnd);
    return block;
}

std::string ClosingBlock(std::string_view second_heading, std::string_view version_line, std::string_view date_line)
{
    // The leading line end finishes a page footer that has none of its own.
    std::string block(kLineEnd);
    if (!second_heading.empty())
        block.append(second_heading).append(kLineEnd);
    block.append(version_line).append(kLineEnd);
    block.append(date_line).append(kLineEnd);
    return block;
}

std::size_t CharacterCount(std::string_view text)
{
    // Counts the bytes that do not continue a UTF-8 sequence (10xxxxxx), so "ö", stored as C3 B6,
    // counts once.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string ExportTableText(const CPrintTable& table)
{
    const std::vector<std::size_t> widths = ExportWidths(table);
    std::size_t line_length = 0;
    for (std::size_t width : widths)
        line_length += width + kColumnGap;
    const std::string dashes(line_length, '-');

    std::string text(kLineEnd);
    text.append(dashes).append(kLineEnd);
    for (std::size_t i = 0; i < widths.size(); ++i)
        text.append(Padded(table.columns[i].heading, widths[i] + kColumnGap));
    text.append(kLineEnd).append(dashes).append(kLineEnd);
    for (const CPrintRow& row : table.rows) {
        if (row.separator) {
            text.append(dashes);
        } else {
            for (std::size_t i = 0; i < widths.size(); ++i)
                text.append(Padded(i < row.texts.size() ? row.texts[i] : std::string(), widths[i] + kColumnGap));
        }
        text.append(kLineEnd);
    }
    return text;
}

std::string ExportFileText(std::string_view page_header, std::string_view title_block, const CPrintTable& table,
                           std::string_view page_footer, std::string_view closing_block)
{
    std::string text(page_header);
    text.append(title_block).append(kLineEnd);
    text.append(ExportTableText(table));
    text.append(kLineEnd).append(kLineEnd);
    text.append(page_footer).append(closing_block);
    return text;
}

bool WriteExportFile(const std::filesystem::path& file, std::string_view text)
{
    const std::span bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // A result that tests true reports an error, hence the negation.
    return !ReplaceFileAtomically(file, bytes);
}

}  // namespace vlk
