// The room scene: loading rules, placement, moves, rotations, removal, queries, drawing order.
#include "tests/game/room/RoomSceneFixture.h"

#include "game/room/OrderRects.h"
#include "tests/support/geometry/ReferenceOrderRects.h"

#include <map>
#include <random>

using namespace roomtest;

namespace {

// Where an item ends up after loading: as a sprite, in the list of invalid items, in the list of
// unavailable ones, or in none of these, as with a negative height or a floor covering.
enum class Shown { Yes, Invalid, Unavailable, Neither };

// One item of a stored room, with its tile position, its base height z and the result expected for
// it.
struct Placed {
    int id;
    float x, y, z;
    DecorationRotation rotation;
    Shown expected;
};

// One room for the loading test. The order of items is the order in which they are handed to the
// scene, and some cases exist just to vary it.
struct LoadCase {
    const char* name;
    std::vector<Placed> items;
    const char* logPart; // a line expected once, or null
};

} // namespace

TEST_F(RoomSceneTest, ZonesComeFromTheMapAndOpenTheirCells)
{
    EXPECT_EQ(scene->getFloorZone(), engine::Rect(4, 4, 10, 10));
    EXPECT_EQ(scene->getWallLeftZone(), engine::Rect(1, 4, 3, 10));
    EXPECT_EQ(scene->getWallRightZone(), engine::Rect(4, 1, 10, 3));
    EXPECT_EQ(scene->getMapMatTag({0, 0}, true), IsometricScene::kVoidCell);
    // A cell holds 0 when it is open and empty, the tag of the sprite on it when taken, and
    // kVoidCell when nothing can stand there. Cells off the map read as void too, so a caller may
    // ask for them.
    EXPECT_EQ(scene->getMapMatTag({4, 4}, true), 0);
    EXPECT_EQ(scene->getMapMatTag({2, 5}, true), 0);  // left wall
    EXPECT_EQ(scene->getMapMatTag({5, 2}, true), 0);  // right wall
    EXPECT_EQ(scene->getMapMatTag({14, 4}, true), IsometricScene::kVoidCell); // off the map
    EXPECT_EQ(scene->getMapMatTag({-1, 4}, true), IsometricScene::kVoidCell);
    EXPECT_EQ(scene->getSpriteAtTileXY({0, 0}, false), nullptr);
    // The 10 × 10 floor alone; the open cells of the two walls are not counted.
    EXPECT_EQ(scene->getEmptyTileCount(), 100);
    EXPECT_EQ(scene->getMapZoneForMatXY({13.5f, 13.5f}), MapZoneFloor);
    EXPECT_EQ(scene->getMapZoneForMatXY({14, 13}), MapZoneNone); // half-open
    // A rect that fills the zone exactly is inside it although its far edge lies on 14, while the
    // point (14, 13) above is outside.
    EXPECT_EQ(scene->getMapZoneForMatRect({4, 4, 10, 10}), MapZoneFloor); // edges included
}

// Loads each room from scratch and checks three things for every item: the one place it ended up
// in, the reason in the log, and a log line that names it. Items that cannot be shown still hold
// their cells, so a stool listed before an unavailable item on the same tile is the one refused.
TEST_F(RoomSceneTest, LoadingRulesAsATable)
{
    const LoadCase cases[] = {
        {"rug under a stool", {{kRug, 5, 5, 0, Rotation0, Shown::Yes}, {kStool, 5, 5, 0, Rotation0, Shown::Yes}}, nullptr},
        {"stool listed before the rug", {{kStool, 5, 5, 0, Rotation0, Shown::Yes}, {kRug, 5, 5, 0, Rotation0, Shown::Yes}}, nullptr},
        {"second stool over the first", {{kStool, 5, 5, 0, Rotation0, Shown::Yes}, {kStool, 5, 5, 0, Rotation0, Shown::Invalid}}, "overlaps"},
        {"second rug over the first", {{kRug, 5, 5, 0, Rotation0, Shown::Yes}, {kRug, 6, 6, 0, Rotation0, Shown::Invalid}}, "overlaps"},
        {"wall picture on the left wall", {{kPicture, 4, 4, 0, Rotation0, Shown::Yes}}, nullptr},
        {"wall picture on the right wall", {{kPicture, 4, 4, 0, Rotation90, Shown::Yes}}, nullptr},
        {"wall picture turned away from its wall", {{kPicture, 4, 6, 0, Rotation90, Shown::Invalid}}, "Not in Valid Rect"},
        {"half outside the floor", {{kTable, 13, 5, 0, Rotation0, Shown::Invalid}}, "Not in Valid Rect"},
        {"on the wall's cells", {{kStool, 3, 5, 0, Rotation0, Shown::Invalid}}, "Not in Valid Rect"},
        {"huge position", {{kStool, 40000, 5, 0, Rotation0, Shown::Invalid}}, "Not in Valid Rect"},
        {"vase on a table", {{kTable, 6, 6, 0, Rotation0, Shown::Yes}, {kVase, 7, 7, 1, Rotation0, Shown::Yes}}, nullptr},
        {"vase on a stool", {{kStool, 6, 6, 0, Rotation0, Shown::Yes}, {kVase, 6, 6, 1, Rotation0, Shown::Invalid}}, "no support"},
        {"two vases on one spot", {{kTable, 6, 6, 0, Rotation0, Shown::Yes}, {kVase, 6, 6, 1, Rotation0, Shown::Yes},
                                   {kVase, 6, 6, 1, Rotation0, Shown::Invalid}}, "no support"},
        {"raised with nothing under it", {{kVase, 8, 8, 1, Rotation0, Shown::Invalid}}, "no support"},
        {"raised over an unavailable support", {{kMissingPicture, 8, 8, 0, Rotation0, Shown::Unavailable},
                                                {kVase, 8, 8, 1, Rotation0, Shown::Unavailable}}, "pictures do not load"},
        {"unknown decoration", {{99999, 5, 5, 0, Rotation0, Shown::Unavailable}}, "unknown decoration"},
        {"package not fetched", {{2001, 5, 5, 0, Rotation0, Shown::Unavailable}}, "its package is not here"},
        {"for a newer game", {{1013, 5, 5, 0, Rotation0, Shown::Unavailable}}, "needs a newer game"},
        {"no picture for its rotation", {{kOneRotation, 5, 5, 0, Rotation90, Shown::Unavailable}}, "pictures do not load"},
        {"unavailable item holds its cells", {{kMissingPicture, 5, 5, 0, Rotation0, Shown::Unavailable},
                                              {kStool, 5, 5, 0, Rotation0, Shown::Invalid}}, "overlaps"},
        {"an item for a newer game holds its cells", {{kStool, 5, 5, 0, Rotation0, Shown::Invalid},
                                                      {1013, 5, 5, 0, Rotation0, Shown::Unavailable}}, "overlaps"},
        {"negative height", {{kStool, 5, 5, -1, Rotation0, Shown::Neither}}, "negative height"},
        {"flat item raised", {{kRug, 5, 5, 2, Rotation0, Shown::Yes}}, "put on the floor"},
        {"second floor covering", {{100120000, 0, 0, 0, Rotation0, Shown::Neither}, {kSecondFloor, 0, 0, 0, Rotation0, Shown::Neither}}, nullptr},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        std::vector<engine::RefPtr<RoomDecorationItem>> items;
        // The item's number is its place in the list, so two items with the same decoration and
        // position can still be told apart.
        for (const Placed& p : c.items) items.push_back(item(p.id, p.x, p.y, p.z, p.rotation, int(items.size())));
        load(items);
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            auto in = [&](const RoomItemList& list) {
                // Compared by pointer, since a room may hold two items with equal values.
                return std::any_of(list.begin(), list.end(), [&](const auto& x) { return x.get() == items[i].get(); });
            };
            EXPECT_EQ(spriteOf(items[i]) != nullptr, c.items[i].expected == Shown::Yes);
            EXPECT_EQ(in(scene->getInvalidRoomItems()), c.items[i].expected == Shown::Invalid);
            EXPECT_EQ(in(scene->getUnavailableRoomItems()), c.items[i].expected == Shown::Unavailable);
        }
        if (c.logPart) {
            EXPECT_EQ(countLogged(c.logPart), 1) << ::testing::PrintToString(logged);
        }
        // Every item that is not shown has exactly one line naming it and where it is.
        std::map<std::string, int> expectedLines;
        for (size_t i = 0; i < items.size(); ++i) {
            DecorationItem* r = items[i]->getShopItem();
            // Coverings become map layers and not sprites, so no line is expected for them. An
            // unknown decoration has no shop item and is not taken for a covering, which keeps its
            // log line required.
            bool covering = r && !r->isSummaryOnly() && r->getTypeId() >= DecorationItem::DecoPositionFloorCovering;
            if (spriteOf(items[i]) || covering) continue;
            char name[64];
            // The text stops after y with the bracket still open, so it matches whatever the line
            // says after that.
            std::snprintf(name, sizeof name, "decoration %d at (%.0f, %.0f", c.items[i].id, double(c.items[i].x),
                          double(c.items[i].y));
            // Counted by text because items may share it. Of two stools at (5, 5) one is shown and
            // one refused, which makes one line; two refused ones would need two.
            ++expectedLines[name];
        }
        for (const auto& [name, count] : expectedLines) EXPECT_EQ(countLogged(name), count) << name;
    }
}

// Both pictures have y 4, and the rotation alone decides the wall. Rotation0 puts the first on
// cell (3, 4), the left wall's column next to the floor; Rotation90 puts the second on (6, 3), the
// right wall's row next to the floor.
TEST_F(RoomSceneTest, WallItemsTakeTheWallTheirRotationNames)
{
    auto left = item(kPicture, 4, 4, 0, Rotation0);
    auto right = item(kPicture, 6, 4, 0, Rotation90);
    load({left, right});
    ASSERT_TRUE(spriteOf(left) && spriteOf(right));
    EXPECT_EQ(scene->getMapZoneForTileRect(spriteOf(left)->getObjectTileRect3D(), DecorationItem::DecoPositionWall, Rotation0),
              MapZoneWallLeft);
    EXPECT_EQ(scene->getMapMatTag({3, 4}, true), spriteOf(left)->getSpriteTag());
    EXPECT_EQ(scene->getMapMatTag({6, 3}, true), spriteOf(right)->getSpriteTag());
    EXPECT_TRUE(gridsMatchSprites(*scene));
}

TEST_F(RoomSceneTest, RaisedItemsRestOnTheirSupport)
{
    auto table = item(kTable, 6, 6);
    auto vase = item(kVase, 7, 6, 0.99f); // stored a little low: shown on the table's surface
    auto mark = item(kStool, 10, 10, 0, Rotation0);
    mark->setOperation(OperationDelete);
    // The vase comes before its table on purpose: loading has to place the support first whatever
    // the list says.
    load({vase, table, mark});
    ASSERT_TRUE(spriteOf(table) && spriteOf(vase));
    EXPECT_EQ(spriteOf(mark), nullptr);
    // An item marked for deletion is left out without being reported as invalid.
    EXPECT_TRUE(scene->getInvalidRoomItems().empty());
    EXPECT_FLOAT_EQ(spriteOf(vase)->getObjectOriginZ(), 1);
    EXPECT_EQ(spriteOf(table)->getTopSpriteTags(), std::vector<int>{spriteOf(vase)->getSpriteTag()});
    // Drawn after its support whatever the list order.
    EXPECT_GT(spriteOf(vase)->getLocalZOrder(), spriteOf(table)->getLocalZOrder());
    EXPECT_TRUE(gridsMatchSprites(*scene));

    // A table taken away leaves its vase on the floor where it stood.
    EXPECT_TRUE(scene->removeSprite(spriteOf(table)));
    ASSERT_TRUE(spriteOf(vase));
    // The vase keeps its tile and its height of 0.5, and its base drops from 1 to 0. Its tag then
    // takes over the cell that the table had held.
    EXPECT_EQ(spriteOf(vase)->getObjectTileRect3D(), (ZOrderSort::Rect{7, 6, 0, 1, 1, 0.5f}));
    EXPECT_EQ(scene->getMapMatTag({7, 6}, true), spriteOf(vase)->getSpriteTag());
    EXPECT_TRUE(gridsMatchSprites(*scene));
}

TEST_F(RoomSceneTest, EmptyCountAndPathsIgnoreRugsNotStools)
{
    auto rug = item(kRug, 6, 4);
    auto stool = item(kStool, 6, 8);
    load({rug, stool});
    // 100 floor tiles less the one under the stool. The rug is flat and takes nothing away.
    EXPECT_EQ(scene->getEmptyTileCount(), 99);
    // A wall of stools along column 6 except where the rug lies.
    RoomItemList items{rug, stool};
    // The loop puts a second stool on (6, 8), which is refused as an overlap and changes nothing.
    // Column 6 is then closed from y 6 to 13 and open at 4 and 5, where the rug lies.
    for (float y = 6; y < 14; ++y) items.push_back(item(kStool, 6, y));
    load(items);
    auto path = scene->findPath({4, 10}, {10, 10}, false);
    ASSERT_FALSE(path.empty());
    bool overRug = false;
    for (const cv::Point& p : path) {
        EXPECT_FALSE(p.x == 6 && p.y >= 6) << p;
        if (p.x == 6 && p.y < 6) overRug = true;
    }
    EXPECT_TRUE(overRug);
    // Blocked all the way across: no path.
    items.push_back(item(kStool, 6, 4));
    items.push_back(item(kStool, 6, 5));
    // Drops the rug. The stools at 4 and 5 have closed the gap, so column 6 is blocked over the
    // full depth of the floor.
    items.erase(items.begin());
    load(items);
    EXPECT_TRUE(scene->findPath({4, 10}, {10, 10}, false).empty());
}

TEST_F(RoomSceneTest, SpritesByTagCategoryAndDecoration)
{
    auto stool = item(kStool, 5, 5);
    auto rug = item(kRug, 8, 8);
    auto picture = item(kPicture, 4, 6);
    auto second = item(kStool, 10, 10, 0, Rotation0, 1);
    load({stool, rug, picture, second});
    int a = spriteOf(stool)->getSpriteTag(), b = spriteOf(picture)->getSpriteTag();
    // The sprites come back in the order of the tags asked for, not in drawing order, and a tag
    // that nobody has is skipped.
    EXPECT_EQ(scene->getObjectSprites({b, a, 12345}), (std::vector<DecorationSprite*>{spriteOf(picture), spriteOf(stool)}));
    EXPECT_EQ(scene->getObjectsChildren(21).size(), 1u); // the wall picture's category, exactly
    // 2 is the start of 21 but not the same category, so it finds nothing.
    EXPECT_EQ(scene->getObjectsChildren(2).size(), 0u);
    EXPECT_EQ(scene->getObjectsChildrenByID(kStool).size(), 2u);
    EXPECT_EQ(scene->getMapZoneForTileXY({5, 5}, DecorationItem::DecoPositionFloor, Rotation0), MapZoneFloor);
    EXPECT_EQ(scene->getMapZoneForTileXY({5, 5}, DecorationItem::DecoPositionFloorCovering, Rotation0), MapZoneNone);
    EXPECT_EQ(scene->getSpriteAtTileXY({8, 8}, false), spriteOf(rug));
    // The flag leaves flat items out: with false the rug is found, with true its tile counts as
    // empty.
    EXPECT_EQ(scene->getSpriteAtTileXY({8, 8}, true), nullptr);
    EXPECT_EQ(scene->getSpriteAtTileXY({5, 5}, true), spriteOf(stool));
}

TEST(RoomSceneMapTest, NoMapNoSceneNoZonesNothingPlaced)
{
    lumicot::test::resetDirector();
    CatalogueOn catalogue(std::string(LUMICOT_FIXTURES_DIR) + "/room/app");
    EXPECT_EQ(FixtureScene::create({1136, 640}, "NoSuchMap.tmx"), nullptr);
    engine::RefPtr<FixtureScene> bare = FixtureScene::create({1136, 640}, "RoomNoZones.tmx");
    ASSERT_TRUE(bare);
    auto stool = item(kStool, 5, 5);
    // A map without zones still makes a scene, but it has no open cell, so the stool, the rug and
    // the picture are all refused as invalid.
    bare->reloadData({stool, item(kRug, 6, 6), item(kPicture, 4, 4)});
    EXPECT_TRUE(bare->getObjectSprites().empty());
    EXPECT_EQ(bare->getInvalidRoomItems().size(), 3u);
    EXPECT_EQ(bare->getEmptyTileCount(), 0);
    // Starts as true so that the check below proves the search wrote false.
    bool found = true;
    bare->getClosetEmptyTileXY(nullptr, {5, 5}, {9, 9}, found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(bare->findPath({5, 5}, {9, 9}, false).empty());
    // The scene has to be let go before the director is reset under it.
    bare = nullptr;
    lumicot::test::resetDirector();
}

// A tag is a running number plus one bit for flat items. The bit is masked off before the
// comparison, so a flat and a tall item may not share a number either.
TEST_F(RoomSceneTest, TagsCarryTheFlatBitAndAreNeverHandedOutTwice)
{
    std::set<int> seen;
    for (int i = 0; i < 20; ++i) {
        int tag = scene->getValidSpriteTag(i % 2 ? 1.0f : 0.0f);
        EXPECT_EQ((tag & IsometricScene::kFlatTagBit) != 0, i % 2 == 0);
        EXPECT_TRUE(seen.insert(tag & ~IsometricScene::kFlatTagBit).second);
    }
    auto stool = item(kStool, 5, 5);
    load({stool});
    int first = spriteOf(stool)->getSpriteTag();
    load({stool});
    // Loading the same item again makes a new sprite with a new tag, so a tag kept from before the
    // reload cannot match the wrong sprite.
    EXPECT_NE(spriteOf(stool)->getSpriteTag(), first);
    EXPECT_FALSE(seen.count(first));
}

// moveSprite() takes the wanted box and the box to fall back on. It returns true when the sprite
// ends up at either of them, so a caller who needs to know whether the move was accepted has to
// look at the sprite's box.
TEST_F(RoomSceneTest, MovesFollowThePlacementRulesAndRefusalsGoBack)
{
    auto stool = item(kStool, 5, 5);
    auto other = item(kStool, 8, 8);
    load({stool, other});
    DecorationSprite* s = spriteOf(stool);
    ZOrderSort::Rect start = s->getObjectTileRect3D();
    // Onto the other stool: refused, back where it started.
    EXPECT_TRUE(scene->moveSprite(s, {8, 8, 0, 1, 1, 1}, start));
    EXPECT_EQ(s->getObjectTileRect3D(), start);
    EXPECT_TRUE(gridsMatchSprites(*scene));
    // To a free tile: accepted.
    EXPECT_TRUE(scene->moveSprite(s, {10, 5, 0, 1, 1, 1}, start));
    // Makes the new place the start of the next move; otherwise the sprite would still count as
    // coming from (5, 5).
    s->setTouchStartTileRect(s->getObjectTileRect3D());
    EXPECT_EQ(scene->getMapMatTag({10, 5}, true), s->getSpriteTag());
    EXPECT_EQ(scene->getMapMatTag({5, 5}, true), 0);
    EXPECT_TRUE(gridsMatchSprites(*scene));
    // A refused move whose start is taken too changes nothing.
    ZOrderSort::Rect now = s->getObjectTileRect3D();
    // Both boxes lie on the other stool, so there is no place to go back to. The call returns
    // false and the sprite keeps its box and its cells.
    EXPECT_FALSE(scene->moveSprite(s, {8, 8, 0, 1, 1, 1}, {8, 8, 0, 1, 1, 1}));
    EXPECT_EQ(s->getObjectTileRect3D(), now);
    EXPECT_TRUE(gridsMatchSprites(*scene));
}

TEST_F(RoomSceneTest, RotationsSwapTheFootprintWhereItFits)
{
    auto bench = item(kTwoRotations, 5, 5); // 2 × 1
    auto stool = item(kStool, 5, 6);
    load({bench, stool});
    DecorationSprite* b = spriteOf(bench);
    EXPECT_FALSE(scene->canRotateSprite(b, Rotation90)); // 1 × 2 would take the stool's tile
    // Rotating where it does not fit is a refusal without an error: the bench keeps its rotation.
    scene->rotateSprite(b, Rotation90);
    EXPECT_EQ(b->getRotation(), Rotation0);
    scene->removeSprite(spriteOf(stool));
    EXPECT_TRUE(scene->canRotateSprite(b, Rotation90));
    scene->rotateSprite(b, Rotation90);
    EXPECT_EQ(b->getRotation(), Rotation90);
    // The bench now covers (5, 5) and (5, 6). The cell it has given up at (6, 5) must read as
    // empty again.
    EXPECT_EQ(scene->getMapMatTag({5, 6}, true), b->getSpriteTag());
    EXPECT_EQ(scene->getMapMatTag({6, 5}, true), 0);
    EXPECT_TRUE(gridsMatchSprites(*scene));
    EXPECT_EQ(b->nextValidRotation(), Rotation180);
}

TEST_F(RoomSceneTest, TurningATableCarriesItsVase)
{
    auto table = item(kLongTable, 6, 6); // 3 × 2
    auto vase = item(kVase, 6, 6, 1);
    load({table, vase});
    DecorationSprite* t = spriteOf(table);
    DecorationSprite* v = spriteOf(vase);
    ASSERT_TRUE(t && v);
    // getMatRect() gives the vase's cells in the table's own frame, independent of how the table
    // is turned. That is why the same value is expected after each rotation below.
    engine::Rect cells = t->getMatRect(v->getObjectTileRect3D());
    EXPECT_EQ(cells, engine::Rect(0, 0, 1, 1));
    scene->rotateSprite(t, Rotation180);
    // A half turn sends the corner cell (0, 0) of a 3 × 2 table to the opposite corner, (3 − 1, 2
    // − 1) = (2, 1).
    EXPECT_EQ(v->getObjectTileOrigin() - t->getObjectTileOrigin(), engine::Vec2(2, 1));
    EXPECT_EQ(t->getMatRect(v->getObjectTileRect3D()), cells);
    EXPECT_TRUE(gridsMatchSprites(*scene));
    for (DecorationRotation r : {Rotation90, Rotation270, Rotation0}) {
        SCOPED_TRACE(r);
        scene->rotateSprite(t, r);
        EXPECT_EQ(t->getRotation(), r);
        // The vase is moved along with the table, so its base must still be the table's surface
        // after each turn.
        EXPECT_FLOAT_EQ(v->getObjectOriginZ(), 1);
        EXPECT_EQ(t->getMatRect(v->getObjectTileRect3D()), cells);
        EXPECT_TRUE(gridsMatchSprites(*scene));
    }
}

TEST_F(RoomSceneTest, SplittingACandidateIntoValidAndInvalidCells)
{
    auto table = item(kTable, 6, 6);
    auto stool = item(kStool, 9, 9);
    auto picture = item(kPicture, 4, 5, 0, Rotation0);
    auto right = item(kPicture, 6, 4, 0, Rotation90);
    load({table, stool, picture, right});
    std::vector<ZOrderSort::Point3D> valid, invalid;
    // The 2 × 2 table tried at (8, 8) would cover four cells. (9, 9) belongs to the stool, which
    // leaves three valid cells and one invalid.
    scene->spliteTileRect(spriteOf(table), {8, 8, 0, 2, 2, 1}, valid, invalid);
    EXPECT_EQ(valid.size(), 3u);
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_EQ(invalid[0], (ZOrderSort::Point3D{9, 9, 0}));
    valid.clear();
    invalid.clear();
    // The left-wall picture tried one tile further along, where nothing hangs.
    scene->spliteTileRect(spriteOf(picture), {4, 6, 0, 0, 1, 1}, valid, invalid);
    // A box on a wall has no depth: xw is 0 on the left wall and yl is 0 on the right one. It
    // still counts as one cell.
    ASSERT_EQ(valid.size(), 1u);
    EXPECT_EQ(valid[0], (ZOrderSort::Point3D{4, 6, 0}));
    EXPECT_TRUE(invalid.empty());
    valid.clear();
    scene->spliteTileRect(spriteOf(right), {6, 4, 0, 1, 0, 1}, valid, invalid);
    ASSERT_EQ(valid.size(), 1u); // its own cell
    EXPECT_EQ(valid[0], (ZOrderSort::Point3D{6, 4, 0}));
    valid.clear();
    // The rotation of the sprite, not the shape of the box, names the wall. The box is one for the
    // right wall, and the sprite asking is turned to the left.
    scene->spliteTileRect(spriteOf(picture), {6, 4, 0, 1, 0, 1}, valid, invalid);
    EXPECT_TRUE(valid.empty()) << "the left picture's rotation puts that box on no wall";
}

TEST_F(RoomSceneTest, NearestFreeTileWalksRingsTowardsTheTarget)
{
    bool found = false;
    // Less than a tile apart: the same tile, found when it is free floor.
    EXPECT_EQ(scene->getClosetEmptyTileXY(nullptr, {5, 5}, {5.5f, 5.9f}, found), engine::Vec2(5, 5));
    EXPECT_TRUE(found);
    // The start tile comes back even when nothing was found, so the flag is what tells a free tile
    // from a failed search.
    EXPECT_EQ(scene->getClosetEmptyTileXY(nullptr, {2, 5}, {2, 5}, found), engine::Vec2(2, 5));
    EXPECT_FALSE(found) << "a free wall cell is not a place to stand";

    RoomItemList items;
    for (float x = 4; x < 14; ++x) {
        for (float y = 4; y < 14; ++y) {
            // Fills the whole floor except (12, 4), so each search below has a single right
            // answer.
            if (!(x == 12 && y == 4)) items.push_back(item(kStool, x, y));
        }
    }
    load(items);
    // (12, 4) is 4 tiles from the start along both axes, so it is a corner of the fourth ring, and
    // the nearer rings have to be walked without a result first.
    EXPECT_EQ(scene->getClosetEmptyTileXY(nullptr, {8, 8}, {12, 8}, found), engine::Vec2(12, 4));
    EXPECT_TRUE(found);
    // A direction whose steps are not whole: floor(−1.125) puts the first ring's start at −2,
    // off the ring; clamped onto it, the ring is walked and its free cell found.
    items.erase(std::remove_if(items.begin(), items.end(), [](const auto& i) {
                    return i->getPosition().x == 11 && i->getPosition().y == 8;
                }),
                items.end());
    // The stool at (11, 8) is gone and (12, 4) is filled, which makes (11, 8) the one free tile,
    // right next to the start.
    items.push_back(item(kStool, 12, 4));
    load(items);
    EXPECT_EQ(scene->getClosetEmptyTileXY(nullptr, {12, 8}, {7.5f, 8}, found), engine::Vec2(11, 8));
    EXPECT_TRUE(found);
    items.pop_back();
    items.push_back(item(kStool, 11, 8));
    load(items);
    // With both gaps closed, all 100 tiles are taken. The search has to end by itself and give
    // back its start.
    items.push_back(item(kStool, 12, 4));
    load(items);
    EXPECT_EQ(scene->getClosetEmptyTileXY(nullptr, {8, 8}, {12, 8}, found), engine::Vec2(8, 8));
    EXPECT_FALSE(found);
}

TEST_F(RoomSceneTest, NearestSpriteSearchesRingsCounterClockwise)
{
    auto east = item(kStool, 9, 7);   // offset (1, −1) from (8, 8): late in ring 1
    auto south = item(kStool, 8, 9);  // offset (0, 1): early in ring 1
    load({east, south});
    // Both stools lie in ring 1 around (8, 8). The one listed second wins, because the result goes
    // by the order of the walk and not by the order of the items.
    EXPECT_EQ(scene->getClosetSpriteAtTileXY({8, 8}), spriteOf(south));
    // A sprite on the asked tile itself is found before any ring is searched.
    EXPECT_EQ(scene->getClosetSpriteAtTileXY({9, 7}), spriteOf(east));
    load({east});
    // The stool is 5 tiles away along x and 3 along y, so the search has to go on well past the
    // first ring.
    EXPECT_EQ(scene->getClosetSpriteAtTileXY({4, 4}), spriteOf(east));
    load({});
    EXPECT_EQ(scene->getClosetSpriteAtTileXY({8, 8}), nullptr);
}

TEST_F(RoomSceneTest, CoveringsReplaceTheirLayers)
{
    auto countLayers = [&](const char* name) {
        int n = 0;
        for (engine::Node* child : scene->getTileMap()->getChildren()) {
            // The map has other children besides its tile layers; the cast gives null for those
            // and they are not counted.
            auto* layer = dynamic_cast<engine::TMXLayer*>(child);
            if (layer && layer->getLayerName() == name) ++n;
        }
        return n;
    };
    // A room without items still has a floor and two walls, which come from the default coverings.
    load({});
    for (const char* name : {"floor", "wallLeft", "wallRight"}) EXPECT_EQ(countLayers(name), 1) << name;
    engine::TMXLayer* defaultFloor = scene->getTileMap()->getLayer("floor");
    ASSERT_TRUE(defaultFloor);
    EXPECT_EQ(defaultFloor->getTileSet()->name, "floor_100120000");
    load({item(kSecondFloor, 0, 0)});
    EXPECT_EQ(scene->getTileMap()->getLayer("floor")->getTileSet()->name, "floor_1009");
    // Shown again: still one layer of each kind.
    scene->reloadData(scene->getRoomItems());
    for (const char* name : {"floor", "wallLeft", "wallRight"}) EXPECT_EQ(countLayers(name), 1) << name;
    // A wall covering missing one of its pictures changes neither wall.
    engine::TMXLayer* left = scene->getTileMap()->getLayer("wallLeft");
    engine::TMXLayer* right = scene->getTileMap()->getLayer("wallRight");
    // The covering must have its pictures for both walls before either layer is exchanged. The
    // pointer checks below would catch a left wall replaced before the right one failed.
    EXPECT_FALSE(scene->loadRoomWall(scene->getTileMap(), item(kBrokenWall, 0, 0), false));
    EXPECT_EQ(scene->getTileMap()->getLayer("wallLeft"), left);
    EXPECT_EQ(scene->getTileMap()->getLayer("wallRight"), right);
    // A stool is no floor covering, so it is refused and the floor stays.
    EXPECT_FALSE(scene->loadRoomFloor(scene->getTileMap(), item(kStool, 0, 0), false));
}

TEST_F(RoomSceneTest, ARaisedSpriteWithoutSupportIsStillRemoved)
{
    auto table = item(kTable, 6, 6);
    auto vase = item(kVase, 6, 6, 1);
    load({table, vase});
    DecorationSprite* v = spriteOf(vase);
    // Its support taken out of the objects layer behind the scene's back.
    spriteOf(table)->removeTopSprite(v);
    // The layer is told directly, so the scene has no chance to put the vase on the floor as it
    // does in removeSprite(). The vase is left at height 1 with nothing below it.
    scene->getObjectsLayer()->removeChild(spriteOf(table), true);
    scene->removeSprite(v);
    EXPECT_EQ(spriteOf(vase), nullptr);
    // Walks the whole map, as a tag left in any cell would block that tile for later items.
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 14; ++x) EXPECT_NE(scene->getMapMatTag({float(x), float(y)}, false), v->getSpriteTag());
    }
}

TEST_F(RoomSceneTest, ATapOnOverlappingSpritesFindsTheFrontOne)
{
    auto back = item(kStool, 6, 6);
    auto front = item(kStool, 7, 7);
    // The front stool is listed first, so its higher order has to come from the depth sort and not
    // from the list.
    load({front, back});
    DecorationSprite* f = spriteOf(front);
    DecorationSprite* b = spriteOf(back);
    ASSERT_GT(f->getLocalZOrder(), b->getLocalZOrder());
    // A point inside both outlines: the lower part of the back stool's picture is covered by the front one.
    engine::Vec2 inFrontTop = f->convertToWorldSpace({40, 70});
    ASSERT_TRUE(b->containsPoint(b->convertToNodeSpace(inFrontTop)));
    // The point lies in both outlines, and the sprite that is drawn later wins. The next point
    // belongs to the back stool alone.
    EXPECT_EQ(scene->getSpriteAt(inFrontTop, false), f);
    EXPECT_EQ(scene->getSpriteAt(b->convertToWorldSpace({40, 75}), false), b);
    EXPECT_EQ(scene->getSpriteAt({-500, -500}, false), nullptr);
}

TEST_F(RoomSceneTest, DrawingOrdersStayBelowTheEditorsOverlays)
{
    // This test reads the real content in place of the fixtures, for a room of real size.
    CatalogueOn real(std::string(LUMICOT_SOURCE_DIR) + "/content");
    engine::RefPtr<IsometricScene> room = IsometricScene::create({2000, 1000});
    ASSERT_TRUE(room);
    RoomItemList items;
    // Rows of 14 with x from 9 to 22, and a new row every 2 tiles along y, starting at 9.
    for (int i = 0; i < 60; ++i) items.push_back(item(100300001, 9 + (i % 14), 9 + (i / 14) * 2));
    room->reloadData(items);
    // Without a minimum count the check on the orders could pass on a nearly empty room.
    ASSERT_GE(room->getObjectSprites().size(), 44u);
    // Sprites at rest have to stay below −3. A sprite being dragged is drawn at −1, and so lies
    // above them.
    for (DecorationSprite* s : room->getObjectSprites()) EXPECT_LT(s->getLocalZOrder(), -3);
}

TEST_F(RoomSceneTest, ResortMatchesTheLiteralSort)
{
    std::mt19937 random(7);
    const int ids[] = {kStool, kTable, kLongTable, kRug, kVase, kTwoRotations, kCabinet, kPicture, kPicture};
    RoomItemList items;
    // As many as the small map takes of 300 tries: furniture, rugs, vases on supports, pictures.
    for (int i = 0; i < 300; ++i) {
        // The picture stands in the list twice to be drawn twice as often, because many tries do
        // not land on a wall.
        int id = ids[random() % 9];
        float z = id == kVase && random() % 2 ? 1.0f : 0.0f;
        DecorationRotation r = id == kPicture && random() % 2 ? Rotation90 : Rotation0;
        items.push_back(item(id, float(2 + random() % 12), float(2 + random() % 12), z, r, i));
    }
    load(items);
    EXPECT_GT(scene->getObjectSprites().size(), 60u);
    for (int step = 0; step < 30; ++step) {
        auto sprites = scene->getObjectSprites();
        ASSERT_FALSE(sprites.empty());
        DecorationSprite* s = sprites[random() % sprites.size()];
        s->resetMoveStatus();
        // A move of nothing starts a drag, which records the box where the sprite stands now as
        // the touch start. Without it the fallback for the move below would be an old place.
        s->moveOffset({0, 0});
        ZOrderSort::Rect from = s->getTouchStartTileRect();
        scene->moveSprite(s, {float(4 + random() % 10), float(4 + random() % 10), 0, from.xw, from.yl, from.zh}, from);
        if (step % 5 == 0) scene->removeSprite(scene->getObjectSprites()[0]);
        if (step % 7 == 0) scene->addSprite(item(kStool, float(4 + random() % 10), float(4 + random() % 10)));
        // A box that takes part in the sorting without being a sprite of the scene.
        ZOrderSort::Object avatar(float(4 + random() % 10), float(4 + random() % 10), 0, 1, 1, 2);
        // Read again after the move, removal and addition. The child order matters because boxes
        // without a relation keep their input order, so both sorts must start from the same list.
        sprites = scene->getObjectSprites();
        scene->resortSprites({&avatar}, scene->defaultSortBase());
        // The literal sort over the sprites in the child order before the re-sort.
        std::vector<ZOrderSort::Object*> input(sprites.begin(), sprites.end()), expected;
        reference::orderRects(input, expected);
        // The avatar is put in by the same function that has its own tests elsewhere; what is
        // compared here is the sort of the sprites and how the scene applies it.
        ZOrderSort::insertMovingObjects(expected, {&avatar});
        std::vector<DecorationSprite*> actual = scene->getObjectSprites();
        std::vector<ZOrderSort::Object*> expectedSprites;
        for (auto* o : expected) {
            // The avatar can affect the result but is no child of the objects layer, so it is
            // taken out before the lists are compared.
            if (o != &avatar) expectedSprites.push_back(o);
        }
        ASSERT_EQ(actual.size(), expectedSprites.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            // The cast turns the sprite into its Object part, so that both sides have the same
            // pointer type.
            EXPECT_EQ(static_cast<ZOrderSort::Object*>(actual[i]), expectedSprites[i]) << "step " << step << " at " << i;
        }
        EXPECT_TRUE(gridsMatchSprites(*scene));
    }
}

// Makes 600 random edits for each seed and compares the grids with the sprites after each one, so
// a failure names the edit that caused it. Refused edits are wanted too, as they must leave the
// grids as they were.
TEST_F(RoomSceneTest, RandomEditsKeepTheGridsTrue)
{
  for (unsigned seed : {11u, 23u, 47u, 90u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const int ids[] = {kStool, kTable, kLongTable, kRug, kVase, kTwoRotations, kCabinet, kPicture};
    load({});
    // Drags go through the scene's own drag steps (lifting onto supports, changing walls).
    DecorationSpriteDelegate outer;
    // The outer delegate has nothing to do here, but switching touch on connects the sprites to
    // the scene's own drag handling, which op 4 needs.
    scene->enableTouchDecorationSprite(&outer, 0);
    for (int step = 0; step < 600; ++step) {
        auto sprites = scene->getObjectSprites();
        int op = random() % 5;
        // An empty room can only be added to, whatever operation was drawn.
        if (op == 0 || sprites.empty()) {
            int id = ids[random() % 8];
            float z = (id == kVase && random() % 2) ? 1.0f : 0.0f;
            DecorationRotation r = random() % 2 ? Rotation0 : Rotation90;
            scene->addSprite(item(id, float(2 + random() % 12), float(2 + random() % 12), z, r));
        } else {
            DecorationSprite* s = sprites[random() % sprites.size()];
            // A drag begins where the sprite stands now.
            s->resetMoveStatus();
            s->moveOffset({0, 0});
            ZOrderSort::Rect from = s->getTouchStartTileRect();
            if (op == 1) {
                ZOrderSort::Rect to = from;
                // 2 to 13 reaches beyond the floor, which starts at 4, so some targets lie on the
                // walls or on void cells.
                to.x = float(2 + random() % 12);
                to.y = float(2 + random() % 12);
                to.z = random() % 3 == 0 ? 1.0f : 0.0f;
                scene->moveSprite(s, to, from);
            } else if (op == 2) {
                scene->rotateSprite(s, s->nextValidRotation());
            } else if (op == 3) {
                scene->removeSprite(s);
            } else {
                for (int k = 0; k < 3; ++k) {
                    // The remainder is unsigned, so it becomes an int before the subtraction;
                    // otherwise small values would wrap to huge ones. The offsets run from −80 to
                    // 80 and from −40 to 40, up to one tile's width and height.
                    s->moveOffset({float(int(random() % 161) - 80), float(int(random() % 81) - 40)});
                }
                // Ends the drag: the sprite stays where it was dragged if that is allowed and goes
                // back to its start if not.
                scene->moveSprite(s, s->getObjectTileRect3D(), from);
                s->resetMoveStatus();
            }
        }
        ASSERT_TRUE(gridsMatchSprites(*scene)) << "step " << step << " op " << op;
    }
  }
}

namespace {
// The outer delegate of a room in edit mode, counting what it hears.
struct CountingDelegate : DecorationSpriteDelegate {
    int begins = 0, moves = 0, ends = 0, clicks = 0;
    void onDecorationSpriteClicked(DecorationSprite*, const engine::Vec2&) override { ++clicks; }
    void onDecorationSpriteMoveBegin(DecorationSprite*, const engine::Vec2&) override { ++begins; }
    void onDecorationSpriteMoving(DecorationSprite*, const engine::Vec2&, const engine::Vec2&) override { ++moves; }
    void onDecorationSpriteMoveEnd(DecorationSprite*, const engine::Vec2&) override { ++ends; }
};

// The screen offset that moves a drag by (dx, dy) tiles on the fixture's 80 × 40 tiles.
engine::Vec2 screenOffsetOfTiles(float dx, float dy)
{
    // The reverse of the isometric projection's input: one tile along x is (40, −20) and one along
    // y is (−40, −20). For (0, −4), a is 2 and b is −2, which gives (160, 80).
    float a = (dx - dy) / 2, b = (dx + dy) / 2;
    return {a * 80, -b * 40};
}
} // namespace

TEST_F(RoomSceneTest, DraggingLiftsItemsWithHeightOntoSupports)
{
    auto table = item(kTable, 6, 6);
    auto vase = item(kVase, 5, 9);
    auto rug = item(kRug, 10, 10);
    load({table, vase, rug});
    CountingDelegate outer;
    scene->enableTouchDecorationSprite(&outer, 0);
    DecorationSprite* v = spriteOf(vase);
    // To the tile one before the table on both axes: close enough to be lifted onto it.
    v->moveOffset({0, 0});
    EXPECT_EQ(outer.begins, 1);
    // From (5, 9) this leads to (5, 5). A base of 1 looks like one tile further back on both axes,
    // so on the table the same spot on the screen is (6, 6) at height 1.
    v->moveOffset(screenOffsetOfTiles(0, -4));
    EXPECT_EQ(outer.moves, 1);
    EXPECT_EQ(v->getObjectTileOrigin(), engine::Vec2(6, 6));
    EXPECT_FLOAT_EQ(v->getObjectOriginZ(), 1);
    EXPECT_TRUE(scene->moveSprite(v, v->getObjectTileRect3D(), v->getTouchStartTileRect()));
    // The drag has changed the sprite alone until now; this writes its place and height back to
    // the room item.
    v->updateToModel();
    EXPECT_EQ(vase->getPosition().x, 6);
    EXPECT_EQ(vase->getPosition().y, 6);
    EXPECT_FLOAT_EQ(vase->getPosition().z, 1);
    EXPECT_TRUE(gridsMatchSprites(*scene));

    // A rug dragged over the table stays on the floor and lies under it.
    DecorationSprite* r = spriteOf(rug);
    r->moveOffset({0, 0});
    r->moveOffset(screenOffsetOfTiles(-4, -4));
    EXPECT_EQ(r->getObjectTileOrigin(), engine::Vec2(6, 6));
    // Flat items are not lifted. The rug has its own grid, so it can share its cells with the
    // table.
    EXPECT_FLOAT_EQ(r->getObjectOriginZ(), 0);
    EXPECT_TRUE(scene->moveSprite(r, r->getObjectTileRect3D(), r->getTouchStartTileRect()));
    EXPECT_EQ(scene->getFlatGrid().at<int>(6, 6), r->getSpriteTag());
    EXPECT_TRUE(gridsMatchSprites(*scene));

    // The table dragged away carries its vase; its drawing order stays above the table's.
    DecorationSprite* t = spriteOf(table);
    t->moveOffset({0, 0});
    EXPECT_EQ(t->getLocalZOrder(), -1);
    EXPECT_EQ(v->getLocalZOrder(), -1);
    // During the drag both have the order −1, so the order among the children decides which is
    // drawn on top, and the vase has to come after the table.
    EXPECT_GT(std::find(scene->getObjectsLayer()->getChildren().begin(), scene->getObjectsLayer()->getChildren().end(), v),
              std::find(scene->getObjectsLayer()->getChildren().begin(), scene->getObjectsLayer()->getChildren().end(), t));
    t->moveOffset(screenOffsetOfTiles(3, 3));
    // The vase stood on the table's first cell and moves by the same (3, 3), from (6, 6) to (9,
    // 9).
    EXPECT_EQ(v->getObjectTileOrigin(), engine::Vec2(9, 9));
    EXPECT_TRUE(scene->moveSprite(t, t->getObjectTileRect3D(), t->getTouchStartTileRect()));
    t->resetMoveStatus();
    EXPECT_TRUE(gridsMatchSprites(*scene));
    EXPECT_EQ(t->getTopSprites().size(), 1u);
}

TEST_F(RoomSceneTest, StackingHeightsAndSurfaces)
{
    auto table = item(kTable, 6, 6);
    auto cabinet = item(kCabinet, 10, 10);
    auto stool = item(kStool, 12, 12);
    auto vase = item(kVase, 9, 9);
    load({table, cabinet, stool, vase});
    DecorationSprite* v = spriteOf(vase);
    DecorationSprite* t = spriteOf(table);
    auto tryMove = [&](const ZOrderSort::Rect& to) {
        // Starts a new drag for each try, so that the touch start is the vase's real place.
        // canMoveSprite() only answers and does not move it.
        v->resetMoveStatus();
        v->moveOffset({0, 0});
        return scene->canMoveSprite(v, to, v->getTouchStartTileRect());
    };
    EXPECT_TRUE(tryMove({7, 7, 1, 1, 1, 0.5f})) << "onto the table at its height";
    // An empty width means that the box covers no cell of the table. The lifting of 0.99 to 1
    // belongs to loading a room; this query wants the exact height.
    EXPECT_TRUE(t->getMatRect({7, 7, 0.99f, 1, 1, 0.5f}).size.width <= 0) << "0.99 does not rest on a table of height 1";
    EXPECT_FALSE(tryMove({12, 12, 1, 1, 1, 0.5f})) << "the stool takes nothing";
    EXPECT_FALSE(tryMove({8, 8, 1, 1, 1, 0.5f})) << "nothing under it";
    // A raised table is no place to stand on.
    EXPECT_FALSE(spriteOf(table)->canPlaceObjectOnTop({5, 5, 1, 1, 1, 0.5f}));
    // Two vases on one spot of the cabinet.
    EXPECT_TRUE(scene->moveSprite(v, {10, 10, 1, 1, 1, 0.5f}, v->getTouchStartTileRect()));
    DecorationSprite* second = scene->addSprite(item(kVase, 10, 10, 1));
    // The first vase holds that part of the cabinet, so the second has no support and addSprite()
    // returns null.
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(gridsMatchSprites(*scene));
}

TEST_F(RoomSceneTest, AWallItemDraggedPastTheCornerChangesWalls)
{
    auto picture = item(kPicture, 4, 6, 0, Rotation0); // left wall, u = 2
    load({picture});
    CountingDelegate outer;
    scene->enableTouchDecorationSprite(&outer, 0);
    DecorationSprite* p = spriteOf(picture);
    p->moveOffset({0, 0});
    // Each offset is added to the ones before it: (4, 6) goes to (4, 4) here, and the next one
    // goes on from there.
    p->moveOffset(screenOffsetOfTiles(0, -2)); // (4, 4): in the corner, keeps its wall
    EXPECT_EQ(p->getRotation(), Rotation0);
    p->moveOffset(screenOffsetOfTiles(1, 0)); // (5, 4): past the corner
    EXPECT_EQ(p->getObjectTileOrigin(), engine::Vec2(5, 4));
    // At (5, 4) the picture has left the left wall's line, so the scene turns it by itself to the
    // rotation of the right wall. The move afterwards is checked with that new rotation.
    EXPECT_EQ(p->getRotation(), Rotation90);
    EXPECT_TRUE(scene->moveSprite(p, p->getObjectTileRect3D(), p->getTouchStartTileRect()));
    EXPECT_EQ(scene->getMapZoneForTileRect(p->getObjectTileRect3D(), DecorationItem::DecoPositionWall, p->getRotation()),
              MapZoneWallRight);
    EXPECT_TRUE(gridsMatchSprites(*scene));
}
