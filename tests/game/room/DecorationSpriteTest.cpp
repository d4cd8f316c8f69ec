// Decoration sprites and the cell overlay: rotations, surface grids, hit tests, drag state,
// bubbles and activities.
#include "tests/game/room/RoomSceneFixture.h"

#include "engine/sprite/Sprite.h"
#include "game/room/ColorTileSprite.h"

using namespace roomtest;
using engine::Rect;
using engine::Vec2;

TEST(RotationAngles, TurnsAndAnglesBetweenRotations)
{
    struct Case {
        // Plain integers, so that values which are no rotation, such as 0 and 6, can sit in the
        // table without a cast.
        int rotation, degrees, turned;
    };
    // Turns wrap around the circle in both directions: 450 is one full turn plus 90, and -90 from
    // Rotation0 ends at Rotation270. An unknown start or an angle that is no multiple of 90 gives
    // RotationNone.
    const Case turns[] = {{Rotation0, 90, Rotation90},    {Rotation90, 90, Rotation180}, {Rotation180, 90, Rotation270},
                          {Rotation270, 90, Rotation0},   {Rotation0, 270, Rotation270}, {Rotation90, 180, Rotation270},
                          {Rotation0, -90, Rotation270},  {Rotation0, 450, Rotation90},  {RotationNone, 90, RotationNone},
                          {0, 90, RotationNone},          {6, 90, RotationNone},         {Rotation0, 45, RotationNone}};
    for (const Case& c : turns) EXPECT_EQ(rotationTurnedBy(c.rotation, c.degrees), c.turned) << c.rotation << " + " << c.degrees;
    EXPECT_EQ(rotationAngleFrom(Rotation0, Rotation270), 270);
    // The angle is brought into the range 0 to 270: 0 - 270 + 360 = 90. An invalid rotation on
    // either side gives -1, because 0 already means "no turn".
    EXPECT_EQ(rotationAngleFrom(Rotation270, Rotation0), 90);
    EXPECT_EQ(rotationAngleFrom(Rotation180, Rotation180), 0);
    EXPECT_EQ(rotationAngleFrom(RotationNone, Rotation0), -1);
    EXPECT_EQ(rotationAngleFrom(Rotation0, 9), -1);
}

class DecorationSpriteTest : public RoomSceneTest {
protected:
    // Places an item in a 14 by 14 room with 80 by 40 tiles. The check is not fatal, since the
    // function must return a value, so a null result is reported with its id and still passed on
    // to the caller.
    engine::RefPtr<DecorationSprite> make(int id, float x, float y, float z = 0, DecorationRotation r = Rotation0)
    {
        engine::RefPtr<DecorationSprite> s = DecorationSprite::create(item(id, x, y, z, r, 0), {80, 40}, {14, 14});
        EXPECT_TRUE(s) << id;
        return s;
    }
};

TEST_F(DecorationSpriteTest, CreationFollowsTheRecordAndItsRotations)
{
    // Creation gives null for unusable input, be it no item, a tile size with a zero side or an id
    // that has no record, so callers must test the result.
    EXPECT_FALSE(DecorationSprite::create(nullptr, {80, 40}, {14, 14}));
    EXPECT_FALSE(DecorationSprite::create(item(kStool, 1, 1), {0, 40}, {14, 14}));
    EXPECT_FALSE(DecorationSprite::create(item(99999, 1, 1), {80, 40}, {14, 14}));
    EXPECT_FALSE(DecorationSprite::create(item(kMissingPicture, 1, 1), {80, 40}, {14, 14}));
    auto bench = make(kTwoRotations, 5, 5, 0, Rotation90);
    // The footprint is 2 by 1 at Rotation0, so the quarter turn makes it 1 by 2. With 80 by 40
    // tiles such a box of height 1 measures (1 + 2) * 40 = 120 across and (1 + 2) * 20 + 40 = 100
    // up, which agrees with the content size below.
    EXPECT_EQ(bench->getObjectTileRect3D(), (ZOrderSort::Rect{5, 5, 0, 1, 2, 1}));
    EXPECT_EQ(bench->getContentSize(), engine::Size(120, 100));
    EXPECT_EQ(bench->getImageNode(0)->getAnchorPoint(), Vec2(0, 0));
    // Offered rotations: 0 and 90; 180 and 270 show the pictures of 0 and 90.
    EXPECT_EQ(bench->getDisplayRotation(), Rotation90);
    EXPECT_EQ(bench->nextValidRotation(), Rotation180);
    bench->rotateTo(Rotation180);
    EXPECT_EQ(bench->getDisplayRotation(), Rotation0);
    // The footprint follows the real rotation, 180, even though the picture shown is that of
    // Rotation0.
    EXPECT_EQ(bench->getObjectTileRect().size, engine::Size(2, 1));
    // Only Rotation0 offered: a stored Rotation90 has no picture at 90, 270 or 180.
    EXPECT_FALSE(DecorationSprite::create(item(kOneRotation, 5, 5, 0, Rotation90), {80, 40}, {14, 14}));
    EXPECT_TRUE(DecorationSprite::create(item(kOneRotation, 5, 5, 0, Rotation180), {80, 40}, {14, 14}));
    auto one = make(kOneRotation, 5, 5);
    EXPECT_FALSE(one->canRotateTo(Rotation90));
    // 90 is skipped because neither it nor its opposite, 270, has a picture; 180 can borrow the
    // one of Rotation0.
    EXPECT_EQ(one->nextValidRotation(), Rotation180);
    EXPECT_EQ(one->getCategoryID(), 20);
    EXPECT_EQ(one->getDecoPosition(), DecorationItem::DecoPositionFloor);
    EXPECT_EQ(one->getBubbleID(), 7);
    EXPECT_EQ(one->getActivityID(), 3);
}

TEST_F(DecorationSpriteTest, SurfaceCellsMapThroughTheRotation)
{
    // A 3 × 2 table: its surface grid has 2 rows and 3 columns at Rotation0.
    struct Case {
        DecorationRotation rotation;
        Vec2 tile;       // a tile point of the turned footprint, relative to the origin
        Vec2 cell;       // its surface cell
        Rect box;        // a 1 × 1 box on top at that point (relative)
        Rect cells;      // its surface cells
    };
    // With (x, y) relative to the origin, the cell (column, row) is (x, y) at Rotation0, (y, 1 -
    // x) at 90, (2 - x, 1 - y) at 180 and (2 - y, x) at 270. For the last row, tile (1, 2) gives
    // (2 - 2, 1) = (0, 1), and the box over y 0 and 1 at x 0 gives columns 2 and 1 of row 0, thus
    // origin (1, 0) and size 2 by 1.
    const Case cases[] = {
        {Rotation0, {0, 0}, {0, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {Rotation0, {2, 1}, {2, 1}, {1, 0, 2, 1}, {1, 0, 2, 1}},
        {Rotation90, {0, 0}, {0, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}},
        {Rotation90, {1, 2}, {2, 0}, {0, 1, 2, 1}, {1, 0, 1, 2}},
        {Rotation180, {0, 0}, {2, 1}, {0, 0, 1, 1}, {2, 1, 1, 1}},
        {Rotation270, {0, 0}, {2, 0}, {0, 0, 1, 1}, {2, 0, 1, 1}},
        {Rotation270, {1, 2}, {0, 1}, {0, 0, 1, 2}, {1, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rotation << " " << c.tile.x << "," << c.tile.y);
        auto table = make(kLongTable, 6, 6, 0, c.rotation);
        EXPECT_EQ(table->getMatXYAtTileXY(Vec2(6, 6) + c.tile), c.cell);
        // The relative box is moved to the table's origin and set at z = 1, the level of the table
        // top. A box slightly lower, or partly off the footprint, yields an empty rectangle, as
        // checked after the loop.
        ZOrderSort::Rect box{6 + c.box.origin.x, 6 + c.box.origin.y, 1, c.box.size.width, c.box.size.height, 0.5f};
        EXPECT_EQ(table->getMatRect(box), c.cells);
    }
    auto table = make(kLongTable, 6, 6);
    EXPECT_EQ(table->getMatRect({6, 6, 0.99f, 1, 1, 0.5f}), Rect());
    EXPECT_EQ(table->getMatRect({5, 6, 1, 1, 1, 0.5f}), Rect());
    EXPECT_FALSE(make(kStool, 1, 1)->hasSurface());
    EXPECT_FALSE(make(kStool, 1, 1)->setMapMatTag({0, 0, 1, 1}, 5));
    // Tags columns 1 and 2 in both rows, four cells. The next call starts at column 2 with a width
    // of 2 and would need column 3, but the last one is 2.
    EXPECT_TRUE(table->setMapMatTag({1, 0, 2, 2}, 5));
    EXPECT_FALSE(table->setMapMatTag({2, 0, 2, 1}, 5)) << "past the last column";
    EXPECT_TRUE(table->allMapMatTag({1, 0, 2, 2}, 5, 0));
    // Column 0 was not tagged, so this area is not filled with 5.
    EXPECT_FALSE(table->allMapMatTag({0, 0, 2, 2}, 5, 9));
    EXPECT_TRUE(table->hasTopSprite());
    // One entry for each tagged cell, with repeats kept: a single item covering 2 by 2 cells
    // appears four times.
    EXPECT_EQ(table->getTopSpriteTags(), (std::vector<int>{5, 5, 5, 5}));
}

TEST_F(DecorationSpriteTest, ItemsAreLiftedWithinFourTenthsOfATile)
{
    auto table = make(kTable, 6, 6); // 2 × 2, height 1
    struct Case {
        float x, y;
        bool lifted;
    };
    // The box at floor level is compared lifted by the table's height.
    const Case cases[] = {{5, 5, true}, {4.6f, 5, true}, {4.5f, 5, false}, {6.4f, 6.4f, true}, {6.5f, 6, false}, {5, 3.5f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(table->canPlaceObjectOnTop({c.x, c.y, 0, 1, 1, 0.5f}), c.lifted) << c.x << "," << c.y;
    }
    EXPECT_FALSE(table->canPlaceObjectOnTop({5, 5, 0.5f, 1, 1, 0.5f})) << "a box already raised";
    EXPECT_FALSE(make(kStool, 6, 6)->canPlaceObjectOnTop({5, 5, 0, 1, 1, 0.5f}));
    EXPECT_FALSE(make(kTable, 6, 6, 1)->canPlaceObjectOnTop({5, 5, 0, 1, 1, 0.5f})) << "a raised table";
}

TEST_F(DecorationSpriteTest, HitTestsByOutlineOrRectangle)
{
    auto stool = make(kStool, 6, 6); // 80 × 80 picture, outline of a 1 × 1 × 1 box
    EXPECT_TRUE(stool->containsPoint({40, 40}));
    // The outline runs from (0, 20) to (40, 0) at the lower left, so at x = 2 it starts near y =
    // 19. At the upper right it falls from (40, 80) to (80, 60), which leaves (78, 78) outside as
    // well.
    EXPECT_FALSE(stool->containsPoint({2, 2})) << "inside the picture, outside the outline";
    EXPECT_FALSE(stool->containsPoint({78, 78}));
    EXPECT_FALSE(stool->containsPoint({40, 90}));
    auto plain = make(1014, 6, 6); // no height given: no outline, the picture's rectangle
    EXPECT_TRUE(plain->containsPoint({2, 2}));
    EXPECT_TRUE(plain->containsPoint({79, 79}));
    // The right edge does not belong to the rectangle: x = 79 hits, x = 80 misses.
    EXPECT_FALSE(plain->containsPoint({80, 40}));
    EXPECT_FALSE(plain->containsPoint({-1, 10}));
}

TEST_F(DecorationSpriteTest, TheRestFlagThroughDragsAndResets)
{
    auto stool = make(kStool, 6, 6);
    EXPECT_TRUE(stool->isAtRest());
    stool->moveOffset({10, 0}); // at rest: begins the drag, the offset is not taken
    EXPECT_FALSE(stool->isAtRest());
    EXPECT_EQ(stool->getTouchTotalOffset(), Vec2(0, 0));
    stool->moveOffset({10, 0});
    stool->moveOffset({0, 5});
    EXPECT_EQ(stool->getTouchTotalOffset(), Vec2(10, 5));
    // Moving adds up offsets without changing the tile rectangle, so the one remembered at the
    // start of the drag still equals the current one.
    EXPECT_EQ(stool->getTouchStartTileRect(), stool->getObjectTileRect3D());
    stool->resetMoveStatus();
    EXPECT_TRUE(stool->isAtRest());
    // After the reset this call merely begins another drag, and the previous total of (10, 5) must
    // be gone.
    stool->moveOffset({0, 0});
    EXPECT_EQ(stool->getTouchTotalOffset(), Vec2(0, 0)) << "a new drag starts afresh";
}

TEST_F(DecorationSpriteTest, RingAroundTheFootprint)
{
    auto table = make(kTable, 6, 6);
    // The table covers cells 6 and 7 on both axes, so the ring consists of cells 5 and 8 around
    // it, corners included. Fractions are cut off: 8.9 belongs to cell 8.
    for (Vec2 p : {Vec2(5, 5), Vec2(8, 5), Vec2(5, 8), Vec2(8, 8), Vec2(7, 5), Vec2(5, 7), Vec2(8.9f, 6)}) {
        EXPECT_TRUE(table->isAroundSprite(p)) << p.x << "," << p.y;
    }
    // These points lie either on the footprint itself or two cells away from it, at 4 or 9.
    for (Vec2 p : {Vec2(6, 6), Vec2(7, 7), Vec2(4, 6), Vec2(9, 6), Vec2(6, 9)}) {
        EXPECT_FALSE(table->isAroundSprite(p)) << p.x << "," << p.y;
    }
}

TEST_F(DecorationSpriteTest, BubblesAndActivitiesGoIntoTheirLayers)
{
    auto stool = make(kStool, 6, 6);
    engine::RefPtr<engine::Node> bubble = engine::Node::create();
    EXPECT_TRUE(stool->addBubble(bubble.get()));
    EXPECT_EQ(bubble->getParent(), stool->getImageNode(0));
    // Horizontally the middle of the 80 pixel picture, vertically 64 + 50 = 114. The anchor at the
    // bottom centre makes the bubble stand on that point, and order 100 draws it above an
    // activity, which gets 2 in the same layer.
    EXPECT_EQ(bubble->getPosition(), Vec2(40, 80 * 0.8f + 50));
    EXPECT_EQ(bubble->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(bubble->getLocalZOrder(), 100);
    // Reading the bubble also clears the sprite's reference to it, so a caller that still needs
    // the node must keep the result.
    EXPECT_EQ(stool->getBubble(), bubble.get());
    EXPECT_EQ(stool->getBubble(), nullptr) << "forgotten once taken";
    engine::RefPtr<engine::Node> avatar = engine::Node::create();
    EXPECT_TRUE(stool->addActivity(avatar.get()));
    EXPECT_EQ(avatar->getParent(), stool->getImageNode(0));
    EXPECT_EQ(avatar->getPosition(), Vec2(10, 10));
    EXPECT_EQ(avatar->getLocalZOrder(), 2);
    EXPECT_FALSE(stool->addBubble(nullptr));
}

TEST_F(DecorationSpriteTest, CellOverlayMarkersAndTheirStatus)
{
    // The floor needs a non-zero x extent, the tile a non-zero size, and the zone must be a real
    // one.
    EXPECT_FALSE(ColorTileSprite::create({0, 0, 1}, {80, 40}, MapZoneFloor));
    EXPECT_FALSE(ColorTileSprite::create({1, 1, 1}, {0, 40}, MapZoneFloor));
    EXPECT_FALSE(ColorTileSprite::create({1, 1, 1}, {80, 40}, MapZoneNone));
    engine::RefPtr<ColorTileSprite> floor = ColorTileSprite::create({5, 2, 1}, {80, 40}, MapZoneFloor);
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->columns(), 5);
    EXPECT_EQ(floor->rows(), 2);
    // Cell (i, j) at the bottom-left of its tile's screen rectangle in a 5 × 2 box.
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 5; ++i) {
            Rect r = TileMapUtility::TileRect2ScreenBoundRect({float(i), float(j), 0, 1, 1, 1}, {80, 40}, {5, 2});
            // Each cell has one marker per status, stacked at the same position, and a status is
            // shown by making its marker visible. Markers are numbered row by row, i + j * 5.
            for (ColorTileStatus b : {ColorTileOrigin, ColorTileCurrent, ColorTileWrong}) {
                ASSERT_TRUE(floor->getMarker(b, i + j * 5));
                EXPECT_EQ(floor->getMarker(b, i + j * 5)->getPosition(), r.origin);
            }
        }
    }
    floor->setAllColorTileStatus(ColorTileCurrent);
    floor->setColorTileStatus({1, 1, 0}, ColorTileWrong);
    // Without a range check, column 5 of row 0 would become index 5, the first cell of row 1. The
    // loop below would notice that.
    floor->setColorTileStatus({5, 0, 0}, ColorTileWrong); // past the last column: nothing
    floor->setColorTileStatus({-1, 0, 0}, ColorTileWrong);
    for (int index = 0; index < 10; ++index) {
        // Cell (1, 1) is 1 + 1 * 5 = 6. Setting its status to wrong also hides its current marker.
        bool wrong = index == 6;
        EXPECT_EQ(floor->getMarker(ColorTileWrong, index)->isVisible(), wrong) << index;
        EXPECT_EQ(floor->getMarker(ColorTileCurrent, index)->isVisible(), !wrong) << index;
        EXPECT_FALSE(floor->getMarker(ColorTileOrigin, index)->isVisible());
    }
    // On the left wall, columns come from the y extent and rows from the height, so an x extent of
    // 0 is accepted here although the floor refuses it. The right wall takes its columns from x.
    engine::RefPtr<ColorTileSprite> left = ColorTileSprite::create({0, 2, 3}, {80, 40}, MapZoneWallLeft);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->columns(), 2);
    EXPECT_EQ(left->rows(), 3);
    // n = 2, h = 3: x = n·0.5·tw − (i + 1)·0.5·tw, y = (n·0.5 + h)·th − (j·th + i·0.5·th + 1.5·th).
    EXPECT_EQ(left->getMarker(ColorTileOrigin, 0)->getPosition(), Vec2(40, 100));
    EXPECT_EQ(left->getMarker(ColorTileOrigin, 1 + 2 * 2)->getPosition(), Vec2(0, 0));
    // On this wall y selects the column and z the row, so (0, 1, 2) is marker 1 + 2 * 2 = 5.
    left->setColorTileStatus({0, 1, 2}, ColorTileOrigin);
    EXPECT_TRUE(left->getMarker(ColorTileOrigin, 1 + 2 * 2)->isVisible());
    engine::RefPtr<ColorTileSprite> right = ColorTileSprite::create({2, 0, 3}, {80, 40}, MapZoneWallRight);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->getMarker(ColorTileOrigin, 1)->getPosition(), Vec2(40, 80));
    // Resizing rebuilds the markers; the same size keeps them.
    engine::Node* kept = floor->getMarker(ColorTileOrigin, 0);
    floor->setSpriteSize({5, 2, 1});
    EXPECT_EQ(floor->getMarker(ColorTileOrigin, 0), kept);
    floor->setSpriteSize({1, 1, 1});
    EXPECT_EQ(floor->getMarker(ColorTileOrigin, 1), nullptr);
}
