// The gift-box screens' placement rules.
#include "game/scenes/PresentLayout.h"

#include <algorithm>
#include <cmath>

namespace PresentLayout {

// A label of 75 or less gives the base width 186; one of 100 gives 25 + 186 = 211.
engine::Size pointsPanelSize(float labelWidth)
{
    return {std::max(0.0f, labelWidth - 75) + 186, 64};
}

// Two boxes need 2 * 324 + 436 + 52 = 1136. In a row of 1280 the offset is 72, so they start at x
// 290 and 666. A row that is too wide gets offset 0 and scrolls.
Row boxRow(int n, float rowWidth)
{
    Row row;
    if (n < 1) return row;
    row.innerWidth = n * kBoxWidth + kBoxRowMargin + (n - 1) * kBoxGap;
    const float offset = row.innerWidth < rowWidth ? (rowWidth - row.innerWidth) / 2 : 0;
    for (int i = 0; i < n; ++i)
        row.positions.emplace_back(std::trunc(offset + kBoxFirstX + (kBoxWidth + kBoxGap) * i), kBoxY);
    return row;
}

// Prizes fill column by column. Five need three columns, 3 * 118 + 2 * 20 = 394 wide; the last, i
// = 4, is at x 276 in the upper row, y 142.
Row prizeRows(int p)
{
    Row row;
    if (p < 1) return row;
    const int columns = (p + 1) / 2;
    row.innerWidth = columns * kPrizeSize + (columns - 1) * kPrizeGap;
    for (int i = 0; i < p; ++i)
        row.positions.emplace_back((kPrizeSize + kPrizeGap) * (i / 2), i % 2 == 0 ? kPrizeSize + kPrizeRowGap : 0);
    return row;
}

} // namespace PresentLayout
