// Projection, wall and mat coordinates, box bounds and map-object rectangles.
#include "game/room/TileMapUtility.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;
namespace tmu = TileMapUtility;

// Pins down the arithmetic between tile, screen, wall and mat coordinates on a 10 × 10 map of 64 ×
// 32 tiles. Most tests run tables of hand-computed values, and projection and wall coordinates are
// checked in both directions so that each function confirms its inverse. Conversions that can fail
// return false and must leave their output alone, which is tested by filling the output with a
// marker value first.
const Size kTile{64, 32};
const Size kMap{10, 10};

// Screen x is (x − y + H) · 32 and screen y is (W + H − x − y) · 16, with y growing upwards. Tile
// (2.5, 1) gives 11.5 · 32 = 368 and 16.5 · 16 = 264.
TEST(TileMapUtilityTest, ProjectsTilesAndBack)
{
    struct Case {
        Vec2 tile, screen;
    } cases[] = {
        {{0, 0}, {320, 320}},  {{10, 0}, {640, 160}}, {{0, 10}, {0, 160}},
        {{10, 10}, {320, 0}},  {{5, 5}, {320, 160}},  {{2.5f, 1}, {368, 264}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tmu::TileXY2ScreenXY(c.tile, kTile, kMap), c.screen) << c.tile.x << "," << c.tile.y;
        EXPECT_EQ(tmu::ScreenXY2TileXY(c.screen, kTile, kMap), c.tile);
        EXPECT_EQ(tmu::PositionXY2TileXY(c.screen, kTile, kMap), c.tile);
    }
    // A map that is not square: the x axis starts H · tw / 2 from the left edge.
    EXPECT_EQ(tmu::TileXY2ScreenXY({0, 0}, kTile, {12, 6}), Vec2(192, 288));
    // On a square map a mix-up of width and height would go unnoticed; here using W for the x
    // origin would give 384 instead of 192.
    EXPECT_EQ(tmu::ScreenXY2TileXY({192, 288}, kTile, {12, 6}), Vec2(0, 0));
}

TEST(TileMapUtilityTest, TileCentresAndOffsets)
{
    // The tile is floored and its centre taken: (0.3, 0.7) becomes (0.5, 0.5), so y is 19 · 16 =
    // 304.
    EXPECT_EQ(tmu::TileXY2PositionXY({0.3f, 0.7f}, kTile, kMap), Vec2(320, 304));
    EXPECT_EQ(tmu::TileXY2PositionXY({0.3f, 0.7f}, kTile, kMap, {10, -5}), Vec2(330, 299));
    // Flooring sends −0.2 to tile −1, whose centre is −0.5. The integral mode of ScreenXY2TileXY
    // rounds differently and would give 0.
    EXPECT_EQ(tmu::TileXY2PositionXY({-0.2f, 0}, kTile, kMap), tmu::TileXY2ScreenXY({-0.5f, 0.5f}, kTile, kMap));
    // The offset is added on the way to the screen and subtracted on the way back: (420, 370) less
    // (100, 50) is the map's origin corner.
    EXPECT_EQ(tmu::ScreenXY2TileXY({420, 370}, kTile, kMap, {100, 50}), Vec2(0, 0));
    struct Case {
        Vec2 screenOffset, tileOffset;
    } cases[] = {
        {{64, 0}, {1, -1}}, {{0, -32}, {1, 1}}, {{32, -16}, {1, 0}}, {{0, 0}, {0, 0}},
    };
    // A difference between two points needs no map size, since the origin cancels out. (32, −16)
    // gives x = 0.5 + 0.5 and y = −0.5 + 0.5.
    for (const Case& c : cases) {
        EXPECT_EQ(tmu::ScreenXYOffset2TileXYOffset(c.screenOffset, kTile), c.tileOffset);
    }
}

// Values between −1 and 0 become 0, so a point just outside the map reads as tile 0 in integral
// mode. Telling the two apart takes the exact value.
TEST(TileMapUtilityTest, IntegralTruncatesTowardZero)
{
    struct Case {
        Vec2 tile, integral;
    } cases[] = {
        {{-0.5f, 0.5f}, {0, 0}}, {{0.5f, -0.5f}, {0, 0}}, {{-1.5f, 2.75f}, {-1, 2}},
        {{3.99f, 0.01f}, {3, 0}},
    };
    for (const Case& c : cases) {
        Vec2 screen = tmu::TileXY2ScreenXY(c.tile, kTile, kMap);
        Vec2 exact = tmu::ScreenXY2TileXY(screen, kTile, kMap, {0, 0}, false);
        EXPECT_NEAR(exact.x, c.tile.x, 1e-4);
        EXPECT_NEAR(exact.y, c.tile.y, 1e-4);
        EXPECT_EQ(tmu::ScreenXY2TileXY(screen, kTile, kMap, {0, 0}, true), c.integral)
            << c.tile.x << "," << c.tile.y;
    }
}

// The bound spans the box's four projected corners, plus 32 pixels for each unit of height. For
// {2, 0, 0, 2, 1, 0} the left corner is (2, 1) at x = 352, the right one (4, 0) at 448, and the
// lowest (4, 1) at y = 240.
TEST(TileMapUtilityTest, ScreenBoundOfABox)
{
    EXPECT_EQ(tmu::TileRect2ScreenBoundRect({0, 0, 0, 1, 1, 0}, kTile, kMap), Rect(288, 288, 64, 32));
    EXPECT_EQ(tmu::TileRect2ScreenBoundRect({0, 0, 0, 1, 1, 2}, kTile, kMap), Rect(288, 288, 64, 96));
    EXPECT_EQ(tmu::TileRect2ScreenBoundRect({2, 0, 0, 2, 1, 0}, kTile, kMap), Rect(352, 240, 96, 48));
    // A raised box is drawn where the lowered box one tile back on both axes would be.
    const ZOrderSort::Rect raised[] = {{3, 4, 1, 2, 1, 2}, {0.5f, 7, 1, 1, 3, 0}, {6, 6, 1, 1, 1, 4}};
    // One unit of z lifts by 32 pixels, and so does a step back on both axes: 2 · 16 upwards with
    // x unchanged.
    for (const ZOrderSort::Rect& r : raised) {
        ZOrderSort::Rect lowered{r.x - 1, r.y - 1, 0, r.xw, r.yl, r.zh};
        EXPECT_EQ(tmu::TileRect2ScreenBoundRect(r, kTile, kMap),
                  tmu::TileRect2ScreenBoundRect(lowered, kTile, kMap));
    }
}

// Left wall coordinates are (y − x, x), right wall ones (x − y, y). Nothing is clamped, so (4,
// 1.5) on the left gives −2.5 along the wall.
TEST(TileMapUtilityTest, WallCoordinatesBothWays)
{
    struct Case {
        MapZone zone;
        Vec2 tile, wall;
    } cases[] = {
        {MapZoneWallLeft, {2, 5}, {3, 2}},
        {MapZoneWallLeft, {0, 0}, {0, 0}},
        {MapZoneWallLeft, {4, 1.5f}, {-2.5f, 4}},
        {MapZoneWallRight, {5, 2}, {3, 2}},
        {MapZoneWallRight, {1, 6}, {-5, 6}},
    };
    for (const Case& c : cases) {
        Vec2 wall, tile;
        ASSERT_TRUE(tmu::TileXY2WallXY(wall, c.zone, c.tile));
        EXPECT_EQ(wall, c.wall);
        ASSERT_TRUE(tmu::WallXY2TileXY(tile, c.zone, c.wall));
        EXPECT_EQ(tile, c.tile);
    }
    for (MapZone zone : {MapZoneFloor, MapZoneNone}) {
        Vec2 untouched(7, 7);
        EXPECT_FALSE(tmu::TileXY2WallXY(untouched, zone, {1, 2}));
        EXPECT_FALSE(tmu::WallXY2TileXY(untouched, zone, {1, 2}));
        EXPECT_EQ(untouched, Vec2(7, 7));
        Rect rect(1, 1, 1, 1);
        EXPECT_FALSE(tmu::TileRect2WallRect(rect, zone, {1, 2, 0, 1, 1, 1}));
        EXPECT_EQ(rect, Rect(1, 1, 1, 1));
    }
}

// A wall rectangle starts zh before the box's second wall coordinate: {2, 5} with a height of 2
// maps to (3, 2) and starts at (3, 0). The mat places that rectangle beside the floor. The right
// wall adds the floor origin's x, 3 + 4 = 7; the left wall swaps the axes and adds its y, 3 + 3 =
// 6. Floor boxes ignore the origin.
TEST(TileMapUtilityTest, WallAndMatRectanglesOfBoxes)
{
    const Vec2 floorOrigin(4, 3);
    struct Case {
        const char* name;
        MapZone zone;
        ZOrderSort::Rect box;
        bool ok;
        Rect wall, mat;
    } cases[] = {
        {"left wall: width along y", MapZoneWallLeft, {2, 5, 0, 1, 3, 2}, true, {3, 0, 3, 2}, {0, 6, 2, 3}},
        {"right wall: width along x", MapZoneWallRight, {5, 2, 0, 4, 1, 2}, true, {3, 0, 4, 2}, {7, 0, 4, 2}},
        {"left wall item hung high", MapZoneWallLeft, {1, 1, 0, 1, 2, 1.5f}, true, {0, -0.5f, 2, 1.5f},
         {-0.5f, 3, 1.5f, 2}},
        {"floor keeps its footprint", MapZoneFloor, {1, 2, 0, 3, 4, 1}, false, {}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Rect wall(9, 9, 9, 9), mat(9, 9, 9, 9);
        EXPECT_EQ(tmu::TileRect2WallRect(wall, c.zone, c.box), c.ok) << c.name;
        // `ok` speaks for the wall rectangle only; the mat rectangle exists for the floor as well.
        if (c.ok) {
            EXPECT_EQ(wall, c.wall) << c.name;
        }
        ASSERT_TRUE(tmu::TileRect2MatRect(mat, c.zone, c.box, floorOrigin)) << c.name;
        EXPECT_EQ(mat, c.mat) << c.name;
    }
    Rect mat(9, 9, 9, 9);
    EXPECT_FALSE(tmu::TileRect2MatRect(mat, MapZoneNone, {1, 2, 0, 3, 4, 1}, floorOrigin));
    EXPECT_EQ(mat, Rect(9, 9, 9, 9));
}

TEST(TileMapUtilityTest, ContainsRectIncludesEdges)
{
    const Rect outer(0, 0, 4, 4);
    EXPECT_TRUE(tmu::containsRect(outer, outer));
    EXPECT_TRUE(tmu::containsRect(outer, {1, 1, 2, 2}));
    EXPECT_TRUE(tmu::containsRect(outer, {0, 3, 4, 1}));
    EXPECT_FALSE(tmu::containsRect(outer, {3, 3, 2, 2}));
    EXPECT_FALSE(tmu::containsRect(outer, {-0.5f, 0, 1, 1}));
    EXPECT_FALSE(tmu::containsRect({1, 1, 2, 2}, outer));
}

// Both axes are divided by the tile height, so x = 64 is column 2, not 1. Rows are counted from
// the other end: 12 − 96/32 − 160/32 = 4. Each quotient is truncated before subtracting: 40.9 and
// 70 give 12 − 1 − 2 = 9, where truncating once at the end would give 8. Only zHeight keeps its
// fraction and may be absent.
TEST(TileMapUtilityTest, TileRectOfAMapObject)
{
    const Size tile{64, 32};
    const Size map{10, 12};
    struct Case {
        const char* name;
        engine::TMXProperties properties;
        bool ok;
        ZOrderSort::Rect rect;
    } cases[] = {
        {"divided by the tile height, y from the bottom",
         {{"x", "64"}, {"y", "96"}, {"width", "128"}, {"height", "160"}, {"zHeight", "6.5"}},
         true, {2, 4, 0, 4, 5, 6.5f}},
        {"fractions truncate", {{"x", "70.5"}, {"y", "40.9"}, {"width", "100"}, {"height", "70"}},
         true, {2, 9, 0, 3, 2, ZOrderSort::kUnsetHeight}},
        {"no zHeight", {{"x", "32"}, {"y", "0"}, {"width", "32"}, {"height", "32"}, {"name", "MapZoneFloor"}},
         true, {1, 11, 0, 1, 1, ZOrderSort::kUnsetHeight}},
        {"width missing", {{"x", "32"}, {"y", "0"}, {"height", "32"}}, false, {}},
        {"y missing", {{"x", "32"}, {"width", "32"}, {"height", "32"}}, false, {}},
    };
    for (const Case& c : cases) {
        ZOrderSort::Rect out{7, 7, 7, 7, 7, 7};
        EXPECT_EQ(tmu::getTileRectFrom(c.properties, tile, map, out), c.ok) << c.name;
        const ZOrderSort::Rect untouched{7, 7, 7, 7, 7, 7};
        EXPECT_EQ(out, c.ok ? c.rect : untouched) << c.name;
    }
    // Compares bits to fix the exact float, 2 to the power of 32.
    EXPECT_EQ(std::bit_cast<uint32_t>(ZOrderSort::kUnsetHeight), 0x4F800000u);
}

} // namespace
