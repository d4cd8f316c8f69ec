// The room's map file and the floor and wall coverings built as TMX tilesets and layers.
#include "game/room/DecorationItem.h"
#include "game/room/RoomTileMap.h"
#include "game/room/TileMapUtility.h"

#include "engine/render/TextureCache.h"
#include "engine/tmx/TMXLayer.h"
#include "tests/support/LogCaptureTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <utility>

namespace {

using engine::Rect;
using engine::Size;
namespace tmu = TileMapUtility;
using Cells = std::set<std::pair<int, int>>;

// Checks the room map's named layers and zones, then the route from a covering item to a drawable
// layer. createTMXTilesetInfo turns an item and a zone into a tileset and reports the rotation and
// flip it chose. createTMXLayerInfo spreads a gid over the zone in blocks of the covering's
// footprint. The final test chains the two: first gid, flip and turned footprint from the tileset
// step feed the layer step, and TMXLayer is built from both results. The helpers `covering` and
// `quad` write the item's JSON, and `filled` reads a layer back as a set of cells.
const std::string kDir = std::string(LUMICOT_FIXTURES_DIR) + "/tmx";
const Size kMap{10, 10};
// Leaves two columns and two rows free on a 10 × 10 map; they belong to the walls, and the zone
// ends exactly at the last column and row (2 + 8 = 10).
const Rect kFloorZone{2, 2, 8, 8};

class RoomTileMapTest : public lumicot::test::LogCaptureTest {};

// The cells holding a non-zero id, and whether every one of them holds exactly `gid`.
Cells filled(const engine::TMXLayerInfo& layer, uint32_t gid, bool& allEqual)
{
    Cells cells;
    // Stays true for a layer without a filled cell, so the flag means something only together with
    // the returned set.
    allEqual = true;
    const int w = int(layer.layerSize.width);
    for (std::size_t i = 0; i < layer.tiles.size(); ++i) {
        if (layer.tiles[i] == 0) continue;
        // Tiles are stored row by row: with a width of 10, index 53 is column 3, row 5.
        cells.insert({int(i) % w, int(i) / w});
        allEqual = allEqual && layer.tiles[i] == gid;
    }
    return cells;
}

TEST_F(RoomTileMapTest, MapOfTheRoomsShapeLoadsWithItsLayersAndZones)
{
    engine::RefPtr<RoomTileMap> map = RoomTileMap::create(kDir + "/room.tmx");
    ASSERT_TRUE(map) << logged;
    for (const char* name : {"floor", "wallLeft", "wallRight", "floorGrid", "wallGridLeft", "wallGridRight",
                             "roomEntity"}) {
        EXPECT_NE(map->getLayer(name), nullptr) << name;
    }
    engine::TMXObjectGroup* zones = map->getObjectGroup("mapZone");
    ASSERT_NE(zones, nullptr);
    struct Zone {
        const char* name;
        // Order is x, y, z, then the extents xw, yl, zh. The left wall takes columns 0 and 1
        // beside floor rows 2 to 9; the right wall mirrors it in rows 0 and 1.
        ZOrderSort::Rect rect;
    } expected[] = {
        {"MapZoneFloor", {2, 2, 0, 8, 8, ZOrderSort::kUnsetHeight}},
        {"MapZoneWallLeft", {0, 2, 0, 2, 8, 4}},
        {"MapZoneWallRight", {2, 0, 0, 8, 2, 4}},
    };
    for (const Zone& z : expected) {
        ZOrderSort::Rect rect;
        // Asserted because a failed conversion leaves `rect` as it was, and the comparison below
        // would then say nothing about the zone.
        ASSERT_TRUE(tmu::getTileRectFrom(zones->getObject(z.name), map->getTileSize(), map->getMapSize(), rect))
            << z.name;
        EXPECT_EQ(rect, z.rect) << z.name;
    }
    EXPECT_EQ(RoomTileMap::create(kDir + "/absent.tmx"), nullptr);
}

TEST_F(RoomTileMapTest, CoveringLayersFillTheLastCellOfEachBlock)
{
    const uint32_t flipped = 4096u | engine::kTMXTileHorizontalFlag;
    // Blocks are laid from the zone's origin and one cell of each, the one with the highest column
    // and row, gets the gid. For 3 × 1 blocks in columns 2 to 7 these are columns 4 and 7. A block
    // that does not fit is dropped: 3 × 3 in a zone covering 1 to 4 leaves only (3, 3). Wall
    // layers use a single line just outside the floor zone, column 1 for the left wall and row 1
    // for the right.
    struct Case {
        const char* name;
        MapZone zone;
        uint32_t gid;
        Size cell;
        Rect zoneRect;
        Cells cells;
        // Half of the block's length less one: 2 gives 0.5 and 3 gives 1. The floor and the right
        // wall take it negative from the width, the left wall positive from the height.
        float offset; // o of (o, −o)
    } cases[] = {
        {"floor in 2 × 2 blocks", MapZoneFloor, 4096, {2, 2}, kFloorZone,
         {{3, 3}, {5, 3}, {7, 3}, {9, 3}, {3, 5}, {5, 5}, {7, 5}, {9, 5},
          {3, 7}, {5, 7}, {7, 7}, {9, 7}, {3, 9}, {5, 9}, {7, 9}, {9, 9}}, -0.5f},
        {"floor, flipped, 3 × 1 blocks", MapZoneFloor, flipped, {3, 1}, {2, 2, 6, 2},
         {{4, 2}, {7, 2}, {4, 3}, {7, 3}}, -1},
        {"floor with a last block cut off", MapZoneFloor, 4096, {3, 3}, {1, 1, 4, 4}, {{3, 3}}, -1},
        {"left wall, covering with xw = 0", MapZoneWallLeft, 12288, {0, 2}, kFloorZone,
         {{1, 3}, {1, 5}, {1, 7}, {1, 9}}, 0.5f},
        {"right wall, covering with xw = 0 turned", MapZoneWallRight, 20480, {2, 0}, kFloorZone,
         {{3, 1}, {5, 1}, {7, 1}, {9, 1}}, -0.5f},
        {"cell sizes are truncated", MapZoneWallRight, 20480, {2.9f, 0}, kFloorZone,
         {{3, 1}, {5, 1}, {7, 1}, {9, 1}}, -0.5f},
    };
    for (const Case& c : cases) {
        engine::RefPtr<engine::TMXLayerInfo> layer = tmu::createTMXLayerInfo(c.zone, c.gid, c.cell, kMap, c.zoneRect);
        ASSERT_TRUE(layer) << c.name;
        EXPECT_EQ(layer->layerSize, kMap) << c.name;
        EXPECT_EQ(layer->tiles.size(), 100u) << c.name;
        EXPECT_EQ(layer->opacity, 255) << c.name;
        bool allEqual = false;
        // This call also sets `allEqual`, so it has to come before the check that reads it. For
        // the flipped case the comparison covers the flag bit as well.
        EXPECT_EQ(filled(*layer, c.gid, allEqual), c.cells) << c.name;
        EXPECT_TRUE(allEqual) << c.name;
        EXPECT_EQ(layer->offset, engine::Vec2(c.offset, -c.offset)) << c.name;
    }
}

TEST_F(RoomTileMapTest, CoveringLayersAreRefused)
{
    // Rows spoil one input each. A wall covering may have a zero side, but not the one that runs
    // along its wall: height for the left wall, width for the right. A zone starting at column or
    // row 0 is refused because no line is left outside it for a wall, and the floor is held to the
    // same rule. Bounds count the far end: 3 + 8 = 11 exceeds 10 columns.
    struct Case {
        const char* name;
        MapZone zone;
        uint32_t gid;
        Size cell, map;
        Rect zoneRect;
    } cases[] = {
        {"no zone", MapZoneNone, 4096, {1, 1}, kMap, kFloorZone},
        {"gid 0", MapZoneFloor, 0, {1, 1}, kMap, kFloorZone},
        {"cell size zero", MapZoneFloor, 4096, {0, 0}, kMap, kFloorZone},
        {"map size zero", MapZoneFloor, 4096, {1, 1}, {0, 0}, kFloorZone},
        {"zone size zero", MapZoneFloor, 4096, {1, 1}, kMap, {2, 2, 0, 0}},
        {"zone starting at column 0", MapZoneFloor, 4096, {1, 1}, kMap, {0, 2, 8, 8}},
        {"left wall of a zone at column 0", MapZoneWallLeft, 4096, {0, 1}, kMap, {0, 2, 8, 8}},
        {"zone starting at row 0", MapZoneWallRight, 4096, {1, 0}, kMap, {2, 0, 8, 8}},
        {"zone past the last column", MapZoneFloor, 4096, {1, 1}, kMap, {3, 2, 8, 8}},
        {"zone past the last row", MapZoneFloor, 4096, {1, 1}, kMap, {2, 3, 8, 8}},
        {"floor blocks of no rows", MapZoneFloor, 4096, {2, 0}, kMap, kFloorZone},
        {"left wall blocks of no rows", MapZoneWallLeft, 4096, {2, 0}, kMap, kFloorZone},
        {"right wall blocks of no columns", MapZoneWallRight, 4096, {0, 2}, kMap, kFloorZone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tmu::createTMXLayerInfo(c.zone, c.gid, c.cell, c.map, c.zoneRect), nullptr) << c.name;
    }
}

// `size` and `quads` are JSON fragments pasted in unquoted, an object and an array. Category and
// type are the same for floor and wall items here, so the zone passed later and the two sides
// decide the outcome.
engine::RefPtr<DecorationItem> covering(int id, const std::string& size, const std::string& quads)
{
    const std::string text = R"({"id": )" + std::to_string(id) + R"(, "category_id": 10, "type_id": 2, "size": )" +
                             size + R"(, "quads": )" + quads + "}";
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    // Does not stop the test, since a function returning a value cannot use ASSERT; callers check
    // the returned item instead.
    EXPECT_FALSE(doc.HasParseError()) << text;
    return DecorationItem::create(doc);
}

// One picture of an item for one rotation, with a single layer. `file` goes into the JSON as it
// is, so it must not contain characters that JSON needs escaped.
std::string quad(int rotation, bool flip, const std::string& file)
{
    return R"({"rotation": )" + std::to_string(rotation) + R"(, "flip_x": )" + (flip ? "1" : "0") +
           R"(, "layers": [{"index": 0, "url": ")" + file + R"("}]})";
}

TEST_F(RoomTileMapTest, CoveringTilesetsPickTheRotationOfTheirZone)
{
    const std::string cover = kDir + "/cover.png";
    // The side that is 0 tells which wall a covering was drawn for. With xw = 0 it fits the left
    // wall at Rotation0 and needs its Rotation90 picture for the right one; with yl = 0 it fits
    // the right wall unturned. A floor needs both sides above 0, a wall exactly one side of 0.
    struct Case {
        const char* name;
        int id;
        std::string size, quads;
        MapZone zone;
        bool built;
        // Expected even when nothing is built, because the rotation is written before the picture
        // is looked up: the right wall without a turned picture still reports Rotation90. An
        // unsuitable footprint gives RotationNone, and a missing zone leaves the caller's value
        // alone.
        DecorationRotation rotation;
        bool flip;
        // Differs by zone, so floor and wall tilesets do not start at the same gid. The 0 in
        // unbuilt rows is never compared.
        uint32_t firstGid;
    } cases[] = {
        {"floor", 100120001, R"({"xw": 2, "yl": 2})", "[" + quad(0, true, cover) + "]", MapZoneFloor, true,
         Rotation0, true, 4096},
        {"left wall, xw = 0", 100110001, R"({"xw": 0, "yl": 2})",
         "[" + quad(0, false, cover) + "," + quad(90, true, cover) + "]", MapZoneWallLeft, true, Rotation0,
         false, 12288},
        {"right wall, xw = 0", 100110001, R"({"xw": 0, "yl": 2})",
         "[" + quad(0, false, cover) + "," + quad(90, true, cover) + "]", MapZoneWallRight, true, Rotation90,
         true, 20480},
        {"right wall, yl = 0", 100110002, R"({"xw": 2, "yl": 0})", "[" + quad(0, false, cover) + "]",
         MapZoneWallRight, true, Rotation0, false, 20480},
        {"right wall without its turned picture", 100110003, R"({"xw": 0, "yl": 2})",
         "[" + quad(0, false, cover) + "]", MapZoneWallRight, false, Rotation90, false, 0},
        {"floor with a side of 0", 100120002, R"({"xw": 0, "yl": 2})", "[" + quad(0, false, cover) + "]",
         MapZoneFloor, false, RotationNone, false, 0},
        {"wall covering with both sides above 0", 100110004, R"({"xw": 1, "yl": 2})",
         "[" + quad(0, false, cover) + "]", MapZoneWallLeft, false, RotationNone, false, 0},
        {"picture missing", 100120003, R"({"xw": 1, "yl": 1})", "[" + quad(0, true, kDir + "/gone.png") + "]",
         MapZoneFloor, false, Rotation0, true, 0},
        {"no zone", 100120004, R"({"xw": 1, "yl": 1})", "[" + quad(0, false, cover) + "]", MapZoneNone, false,
         Rotation180, false, 0},
    };
    for (const Case& c : cases) {
        engine::RefPtr<DecorationItem> item = covering(c.id, c.size, c.quads);
        ASSERT_TRUE(item) << c.name;
        DecorationRotation rotation = Rotation180; // "untouched" marker
        bool flip = false;
        engine::RefPtr<engine::TMXTilesetInfo> set = tmu::createTMXTilesetInfo(item.get(), c.zone, rotation, flip);
        EXPECT_EQ(bool(set), c.built) << c.name;
        EXPECT_EQ(rotation, c.rotation) << c.name;
        EXPECT_EQ(flip, c.flip) << c.name;
        if (!set) continue;
        // The prefix is the same for wall coverings; only the id varies.
        EXPECT_EQ(set->name, "floor_" + std::to_string(c.id)) << c.name;
        EXPECT_EQ(set->firstGid, c.firstGid) << c.name;
        EXPECT_EQ(set->tileSize, Size(128, 64)) << c.name;
        EXPECT_EQ(set->sourceImage, cover) << c.name;
        // Building the tileset has already put the picture into the texture cache under the key
        // for its path.
        EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey(engine::TextureCache::keyForPath(cover)),
                  nullptr);
    }
    // Without an item the function returns before it touches the rotation.
    DecorationRotation rotation = Rotation180;
    bool flip = false;
    EXPECT_EQ(tmu::createTMXTilesetInfo(nullptr, MapZoneFloor, rotation, flip), nullptr);
    EXPECT_EQ(rotation, Rotation180);
}

TEST_F(RoomTileMapTest, WallLayersBuildFromACoveringWithXwZero)
{
    const std::string cover = kDir + "/cover.png";
    // One item serves both walls: the left uses the plain picture, the right the turned and
    // flipped one.
    engine::RefPtr<DecorationItem> item =
        covering(100110001, R"({"xw": 0, "yl": 2})", "[" + quad(0, false, cover) + "," + quad(90, true, cover) + "]");
    ASSERT_TRUE(item);
    struct Case {
        MapZone zone;
        Cells cells;
        uint32_t gid;
    } cases[] = {
        {MapZoneWallLeft, {{1, 3}, {1, 5}, {1, 7}, {1, 9}}, 12288},
        {MapZoneWallRight, {{3, 1}, {5, 1}, {7, 1}, {9, 1}}, 20480 | engine::kTMXTileHorizontalFlag},
    };
    for (const Case& c : cases) {
        DecorationRotation rotation = RotationNone;
        bool flip = false;
        engine::RefPtr<engine::TMXTilesetInfo> set = tmu::createTMXTilesetInfo(item.get(), c.zone, rotation, flip);
        ASSERT_TRUE(set) << c.zone;
        // As the room does it: the footprint turned when the rotation does not keep it.
        Size cell(item->getTileSize3D().xw, item->getTileSize3D().yl);
        // Turns {0, 2} into {2, 0} for the right wall. Unturned, the blocks would have no columns
        // and createTMXLayerInfo would refuse them.
        if (!shareFootprint(rotation, Rotation0)) std::swap(cell.width, cell.height);
        // The flip travels inside the gid as a flag bit, so each cell carries it without a
        // separate field.
        const uint32_t gid = set->firstGid | (flip ? engine::kTMXTileHorizontalFlag : 0);
        engine::RefPtr<engine::TMXLayerInfo> info = tmu::createTMXLayerInfo(c.zone, gid, cell, kMap, kFloorZone);
        ASSERT_TRUE(info) << c.zone;
        engine::RefPtr<engine::TMXLayer> layer =
            engine::TMXLayer::create(set.get(), info.get(), Size(64, 32), engine::TMXOrientation::Isometric);
        ASSERT_TRUE(layer) << logged;
        Cells cells;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                // A gid of 0 is an empty cell. The value read back still includes the flip flag,
                // which is why the expected right wall gid has it too.
                if (uint32_t g = layer->getTileGIDAt({float(x), float(y)})) {
                    cells.insert({x, y});
                    EXPECT_EQ(g, c.gid);
                }
            }
        }
        EXPECT_EQ(cells, c.cells) << c.zone;
    }
}

} // namespace
