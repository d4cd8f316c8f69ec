// The gift-box screens' placement rules: box rows, prize rows, the points panel.
#include "game/scenes/PresentLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Points = std::vector<engine::Vec2>;

// Compares a computed row with literal numbers. The size check is an ASSERT because the loop
// indexes row.positions by the expected count, so a shorter row has to stop here.
void expectPositions(const PresentLayout::Row& row, float innerWidth, const Points& positions)
{
    EXPECT_FLOAT_EQ(row.innerWidth, innerWidth);
    ASSERT_EQ(row.positions.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(row.positions[i].x, positions[i].x);
        EXPECT_FLOAT_EQ(row.positions[i].y, positions[i].y);
    }
}

TEST(PresentLayoutTest, BoxRows)
{
    // The numbers fit 376 points a box plus 384: three boxes give 3 * 376 + 384 = 1512. A row
    // wider than that shifts the boxes by half the spare width, cut to a whole number: 1139 - 1136
    // = 3, half is 1.5, so the first x is 218 + 1 = 219.
    struct Case {
        const char* what;
        int n;
        float rowWidth, innerWidth;
        Points positions;
    } cases[] = {
        {"three boxes fill 1280: no centring", 3, 1280, 1512, {{218, 114}, {594, 114}, {970, 114}}},
        {"one box in 1280 is centred by 260", 1, 1280, 760, {{478, 114}}},
        {"two boxes in 1136, offset truncated", 2, 1137, 1136, {{218, 114}, {594, 114}}},
        {"two boxes centred by a half point, truncated", 2, 1139, 1136, {{219, 114}, {595, 114}}},
        {"none", 0, 1280, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectPositions(PresentLayout::boxRow(c.n, c.rowWidth), c.innerWidth, c.positions);
    }
}

TEST(PresentLayoutTest, PrizeRows)
{
    // Prizes fill columns top first, 138 points apart. Five need three columns, and 2 * 138 + 118
    // = 394.
    struct Case {
        const char* what;
        int p;
        float innerWidth;
        Points positions;
    } cases[] = {
        {"five prizes: three columns, even ones above", 5, 394, {{0, 142}, {0, 0}, {138, 142}, {138, 0}, {276, 142}}},
        {"one prize", 1, 118, {{0, 142}}},
        {"two prizes share a column", 2, 118, {{0, 142}, {0, 0}}},
        {"none", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectPositions(PresentLayout::prizeRows(c.p), c.innerWidth, c.positions);
    }
}

TEST(PresentLayoutTest, PointsPanelFollowsItsLabel)
{
    // The width is the label plus 111, but at least 186: 74.5 + 111 = 185.5 is raised to 186, and
    // 100 gives 211.
    struct Case {
        float label, width;
    } cases[] = {{0, 186}, {40, 186}, {74.5f, 186}, {75, 186}, {100, 211}, {300, 411}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const engine::Size size = PresentLayout::pointsPanelSize(c.label);
        EXPECT_FLOAT_EQ(size.width, c.width);
        EXPECT_FLOAT_EQ(size.height, 64);
    }
}

} // namespace
