/*
 * Works out how a table fits a page: column widths become edges across it, and the height between
 * title row and footer gives the rows per page and so the page count. CompleteLayout runs these
 * steps on a layout whose margins and heights the caller has set.
 */
#include "pagewright/page_layout.h"

#include <algorithm>
#include <cstdint>

namespace vlk {

// Scales the running sums, not the single widths, so that rounding does not add up: widths 1, 1, 1
// on 100 give edges 0, 33, 66, 100. If no width is positive, the columns share the page evenly.
std::vector<int> ScaleColumnEdges(std::span<const int> widths, int page_width)
{
    if (widths.empty())
        return {0};
    std::vector<std::int64_t> sums{0};
    for (int width : widths)
        sums.push_back(sums.back() + std::max(width, 0));
    const std::int64_t total = sums.back();
    std::vector<int> edges;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const std::int64_t edge = total > 0 ? sums[i] * page_width / total
                                            : static_cast<std::int64_t>(i) * page_width /
                                                  static_cast<std::int64_t>(widths.size());
        edges.push_back(static_cast<int>(edge));
    }
    return edges;
}

// One row less than fits: 850 units at row height 19 give 850 / 20 - 1 = 41.
int RowsPerPage(const CPageLayout& layout)
{
    return (layout.bottom - layout.footer_area - layout.rows_top) / (layout.row_height + 1) - 1;
}

int PageCount(int items, int rows_per_page)
{
    if (rows_per_page <= 0)
        return 0;
    // Rounds up: 42 items at 41 rows take (42 + 40) / 41 = 2 pages.
    return std::max(1, (items + rows_per_page - 1) / rows_per_page);
}

LayoutStatus CompleteLayout(CPageLayout& layout, std::span<const int> widths, int items)
{
    if (widths.empty() || items <= 0)
        return LayoutStatus::Empty;
    if (layout.Width() <= 0 || layout.row_height <= 0)
        return LayoutStatus::NoRoom;
    layout.edges = ScaleColumnEdges(widths, layout.Width());
    // RowsPerPage reads rows_top, so it must be set before.
    layout.rows_top = layout.TitleTop() + layout.row_height + 1;
    layout.rows_per_page = RowsPerPage(layout);
    if (layout.rows_per_page <= 0)
        return LayoutStatus::NoRoom;
    layout.page_count = PageCount(items, layout.rows_per_page);
    return LayoutStatus::Ok;
}

}  // namespace vlk
