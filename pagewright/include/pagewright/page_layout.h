#pragma once
// The arithmetic of a printed page, in device units: the page inside the
// margins, the header on top, the shaded column-title row below it, the
// item rows (each one row height and one unit of rule apart) and the
// footer at the bottom; column edges scaled to the page width; rows per
// page and the page count. The print job measures fonts and texts and
// hands the numbers here. No Qt here.

#include <span>
#include <vector>

namespace vlk {

struct CPageLayout {
    int left = 0;  // the page inside the margins
    int top = 0;
    int right = 0;
    int bottom = 0;
    int row_height = 0;     // the table font's text height + 4
    int header_height = 0;  // the taller of the page number and the header block
    int footer_area = 0;    // the footer block's height + 2
    std::vector<int> edges;  // column edges from the left margin; the last is the page width
    int rows_top = 0;        // top of the first item row
    int rows_per_page = 0;
    int page_count = 0;

    int Width() const { return right - left; }
    int TitleTop() const { return top + header_height; }
    int RowTop(int slot) const { return rows_top + slot * (row_height + 1); }
    int FooterTop() const { return bottom - footer_area; }
    int FirstItem(int page) const { return (page - 1) * rows_per_page; }
};

enum class LayoutStatus {
    Ok,
    Empty,   // no columns or no items: nothing to print
    NoRoom,  // the margins and fonts leave no width or no room for one row
};

// 0, then the running sums of the widths, scaled so that the last edge is
// the page width; equal columns when every width is 0.
std::vector<int> ScaleColumnEdges(std::span<const int> widths, int page_width);

// The rows that fit between the title row and the footer, one kept free.
int RowsPerPage(const CPageLayout& layout);

// Pages for the items, at least one; 0 when no row fits on a page.
int PageCount(int items, int rows_per_page);

// Fills edges, rows_top, rows_per_page and page_count from the measured
// values (page, row height, header height, footer area).
LayoutStatus CompleteLayout(CPageLayout& layout, std::span<const int> widths, int items);

}  // namespace vlk
