// The closet's card grid.
#include "game/editors/ClosetGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace closet {

// Works out how many whole cards fit the closet's page, the gaps between them and which item each
// slot shows. gridForCategory picks the counts, spreadOver then widens or narrows the gaps for the
// real page view, and the paging functions rely on the resulting rows and columns. At 1136 × 640,
// ordinary cards give 674/166 → 4 columns and 409/191 → 2 rows.
Grid gridForCategory(int category, const engine::Size& visible)
{
    Grid grid;
    if (category == kSuitCategory) {
        grid.card = {200, 350};
        grid.icon = {170, 290};
    }
    const float columns = std::floor((visible.width - kStandWidth - grid.gapX) / (grid.gapX + grid.card.width));
    const float rows =
        std::floor((visible.height - kBarsHeight - kTopMargin - grid.gapY) / (grid.gapY + grid.card.height));
    grid.columns = std::max(1, static_cast<int>(columns));
    grid.rows = std::max(1, static_cast<int>(rows));
    return grid;
}

void spreadOver(Grid& grid, const engine::Size& pageView)
{
    // Four columns have five gaps, counting both edges: a 688 wide page gives (688 - 568) / 5 =
    // 24.
    grid.gapX = std::floor((pageView.width - grid.columns * grid.card.width) / (grid.columns + 1));
    grid.gapY = std::floor((pageView.height - grid.rows * grid.card.height - kLabelRoom) / (grid.rows + 1));
}

engine::Size contentPanelSize(const Grid& grid)
{
    return {grid.gapX + (grid.gapX + grid.card.width) * grid.columns,
            grid.gapY + (grid.gapY + grid.card.height) * grid.rows + kTopMargin};
}

int pageCount(std::size_t count, const Grid& grid)
{
    const std::size_t perPage = static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.columns);
    // Rounds up without floating point: 9 items at 8 per page give (9 + 7) / 8 = 2 pages.
    return static_cast<int>((count + perPage - 1) / perPage);
}

int cardIndex(const Grid& grid, int page, int row, int column)
{
    // Slots run row by row, then page by page. With 4 columns and 2 rows, page 1, row 1, column 2
    // is 4 × (1 + 2) + 2 = 14.
    return grid.columns * (row + page * grid.rows) + column;
}

std::string pageLabel(int page, int pages)
{
    if (pages <= 0) return "1/1";
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", page + 1, pages);
    return text;
}

} // namespace closet
