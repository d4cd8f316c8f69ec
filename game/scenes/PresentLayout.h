// Where the gift-box screens put things: the box row, the prize rows, the points panel.
#pragma once

#include "engine/base/Geometry.h"

#include <vector>

namespace PresentLayout {

constexpr float kBoxWidth = 324;
constexpr float kBoxHeight = 406;
constexpr float kBoxGap = 52;
constexpr float kBoxRowMargin = 436; // the row's two ends together
constexpr float kBoxFirstX = 218;
constexpr float kBoxY = 114;
constexpr float kPrizeSize = 118;
constexpr float kPrizeGap = 20;
constexpr float kPrizeRowGap = 24;

// The points panel grows with its label beyond 75 points; its height is fixed.
engine::Size pointsPanelSize(float labelWidth);

struct Row {
    float innerWidth = 0;
    std::vector<engine::Vec2> positions; // lower left corners, one per card
};

// n boxes in a row `rowWidth` wide, centred when they do not fill it; empty for n < 1.
Row boxRow(int n, float rowWidth);
// p prizes in two rows, even ones above; empty for p < 1.
Row prizeRows(int p);

} // namespace PresentLayout
