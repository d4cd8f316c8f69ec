// The closet's card grid: card and picture sizes by category, cards per page, gaps, pages.
#pragma once

#include "engine/base/Geometry.h"

#include <cstddef>
#include <string>

namespace closet {

inline constexpr int kSuitCategory = 107;
inline constexpr int kRecommendedCategory = 108;

inline constexpr float kStartColumnGap = 24;
inline constexpr float kStartRowGap = 27;
inline constexpr float kTopMargin = 84;
// The stand side of the screen, and the room above and below the cards.
inline constexpr float kStandWidth = 438;
inline constexpr float kBarsHeight = 120;
// Kept free under the cards for the page label.
inline constexpr float kLabelRoom = 20;

struct Grid {
    engine::Size card{142, 164};
    engine::Size icon{120, 120};
    float gapX = kStartColumnGap;
    float gapY = kStartRowGap;
    int columns = 1;
    int rows = 1;
};

// Cards per page for the visible size, with the starting gaps. At least one column and one row,
// so a narrow window still shows a card and the page count never divides by zero.
Grid gridForCategory(int category, const engine::Size& visible);
// The gaps that spread the cards over the page view.
void spreadOver(Grid& grid, const engine::Size& pageView);
// The content panel that holds whole cards of this grid, the menu bar on top.
engine::Size contentPanelSize(const Grid& grid);
// Pages for `count` items (0 for none).
int pageCount(std::size_t count, const Grid& grid);
int cardIndex(const Grid& grid, int page, int row, int column);
// "page/pages" for a page from 0; "1/1" when there are no pages.
std::string pageLabel(int page, int pages);

} // namespace closet
