// The committed room read by the game's own readers: the map with its layers and zones, the
// covering layers built on it, and the suits and the starter room placed in their zones.
#include "tests/content/ContentFixture.h"

#include "engine/tmx/TMXLayer.h"
#include "engine/tmx/TMXMapInfo.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationSuit.h"
#include "game/room/RoomDecorationItem.h"
#include "game/room/RoomTileMap.h"
#include "game/room/TileMapUtility.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

namespace tmu = TileMapUtility;
using engine::Rect;
using engine::Size;
using Cell = std::pair<int, int>;

// Checks that the room map, the covering layers and the authored rooms agree on one grid of tiles.
// Setup loads the map and turns its three named zone objects into tile rectangles, and the tests
// measure against those. Suits and the starter room go through one shared placement check, which
// replays the loading order and records the cells each item takes. The covering test and the
// served suits first install the served packages, which replaces the resource table, so records
// fetched earlier must not be used after it.
struct Zones {
    ZOrderSort::Rect floor, left, right;
};

class RoomContentTest : public ContentFixture {
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        // The map is loaded by full path. A failure here or below is fatal in setup, so the test
        // body does not run with a null map or unset zones.
        map = RoomTileMap::create(contentDir() + "RoomScene.tmx");
        ASSERT_TRUE(map) << logged;
        engine::TMXObjectGroup* group = map->getObjectGroup("mapZone");
        ASSERT_NE(group, nullptr);
        // Pairs each object name in the map with the rectangle it fills, so a zone missing from
        // the map is reported by its name.
        const std::pair<const char*, ZOrderSort::Rect*> names[] = {
            {"MapZoneFloor", &zones.floor}, {"MapZoneWallLeft", &zones.left}, {"MapZoneWallRight", &zones.right}};
        for (const auto& [name, rect] : names) {
            ASSERT_TRUE(tmu::getTileRectFrom(group->getObject(name), map->getTileSize(), map->getMapSize(), *rect))
                << name;
        }
    }

    // Drops the height and keeps the ground rectangle: x, y, the extent along x and the extent
    // along y.
    static Rect flat(const ZOrderSort::Rect& r) { return Rect(r.x, r.y, r.xw, r.yl); }

    // Places the items as the room loads them (flat ones, then tall ones on the floor and walls,
    // then raised ones on their supports) and checks each against its zone and the others.
    // Returns the mat cells taken by tall items.
    // `servedItems`: the room may use items from the served lists (a served suit's).
    std::map<Cell, int> expectPlaces(const std::vector<engine::RefPtr<RoomDecorationItem>>& items,
                                     const std::string& where, bool servedItems = false)
    {
        const engine::Vec2 floorOrigin(zones.floor.x, zones.floor.y);
        // Flat and tall items are recorded apart, so a table may stand on a rug while two rugs or
        // two tables on one cell still clash. The value is the tag of the item that took the cell.
        std::map<Cell, int> flatCells, tallCells;
        // An item that takes others on top: its box, and the cells of its top already used by
        // raised items.
        struct Support {
            ZOrderSort::Rect box;
            std::set<Cell> taken;
        };
        std::map<int, Support> supports; // by placement order
        bool floorCovering = false, wallCovering = false;
        // Three passes: 0 for items without height, 1 for tall items on the floor or a wall, 2 for
        // tall items with z above 0. Supports are thus all recorded before a raised item looks for
        // one.
        std::vector<std::pair<RoomDecorationItem*, DecorationItem*>> order[3];
        for (const auto& placed : items) {
            DecorationItem* record = placed->getShopItem();
            // The checks here are non-fatal because this method returns a value, and the fatal
            // ones of GoogleTest only compile in functions returning void. Each failed
            // precondition therefore skips the item by hand.
            EXPECT_NE(record, nullptr) << where << ": item " << placed->getId();
            if (!record) continue;
            EXPECT_TRUE(servedItems || record->isInternal()) << where << ": " << placed->getId() << " is packaged";
            // Authored rooms use only the rotations a record offers.
            EXPECT_TRUE(record->canRotateTo(placed->getRotation()) ||
                        record->getTypeId() >= DecorationItem::DecoPositionFloorCovering)
                << where << ": " << placed->getId() << " rotation " << placed->getRotation();
            // Inside the switch, continue acts on the item loop, so coverings are noted but never
            // enter the passes or take cells.
            switch (record->getTypeId()) {
            case DecorationItem::DecoPositionFloorCovering: floorCovering = true; continue;
            case DecorationItem::DecoPositionWallCovering: wallCovering = true; continue;
            default: break;
            }
            const bool raised = placed->getPosition().z > 0;
            order[record->getTileSize3D().zh <= 0 ? 0 : raised ? 2 : 1].push_back({placed.get(), record});
        }
        EXPECT_TRUE(floorCovering) << where;
        EXPECT_TRUE(wallCovering) << where;

        // Counts placed items from 1 across all three passes. It is stored in the cells and is
        // also the key into the supports, so a cell leads back to the item standing on it.
        int tag = 0;
        for (const auto& group : order) {
            for (const auto& [placed, record] : group) {
                ++tag;
                const auto& size = record->getTileSize3D();
                const auto& p = placed->getPosition();
                // The record holds the size for the unturned item. A rotation that does not share
                // that footprint swaps the two ground extents: 3 by 1 becomes 1 by 3, while the
                // height stays.
                const bool turned = !shareFootprint(placed->getRotation(), Rotation0);
                ZOrderSort::Rect box{p.x, p.y, p.z, turned ? size.yl : size.xw, turned ? size.xw : size.yl, size.zh};
                const std::string what = where + ": " + std::to_string(placed->getId()) + " at (" +
                                         std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ")";
                if (p.z > 0) {
                    const auto at = tallCells.find({int(p.x), int(p.y)});
                    // The cell under the raised item's minimum corner gives a tag. The search ends
                    // empty both when no tall item is there and when the one there does not take
                    // items on top, since only the latter kind is entered in the supports.
                    const auto support = at == tallCells.end() ? supports.end() : supports.find(at->second);
                    EXPECT_NE(support, supports.end()) << what << " stands on something that takes items on top";
                    if (support == supports.end()) continue;
                    const ZOrderSort::Rect& base = support->second.box;
                    // Supports stand at z 0 or below, so the height of the base alone is the level
                    // of its top: on a base 2 high the item must have z 2.
                    EXPECT_NEAR(p.z, base.zh, 1e-4) << what << " rests on the top";
                    // The whole footprint has to lie on the base, not just the corner used for the
                    // lookup.
                    EXPECT_TRUE(tmu::containsRect(flat(base), Rect(box.x, box.y, box.xw, box.yl))) << what;
                    for (int y = int(box.y); y < int(box.maxY()); ++y) {
                        for (int x = int(box.x); x < int(box.maxX()); ++x) {
                            // Each support keeps its own set, so raised items clash only with
                            // others on the same support. They are not added to the tall cells,
                            // and so cannot carry anything themselves.
                            EXPECT_TRUE(support->second.taken.insert({x, y}).second) << what << " overlaps on its support";
                        }
                    }
                    continue;
                }
                MapZone zone = MapZoneFloor;
                const ZOrderSort::Rect* zoneRect = &zones.floor;
                // Wall items choose their wall by rotation: Rotation0 hangs on the left one, and
                // Rotation90 on the right one. Other rotations are reported, then measured against
                // the right wall.
                if (record->getTypeId() == DecorationItem::DecoPositionWall) {
                    EXPECT_TRUE(placed->getRotation() == Rotation0 || placed->getRotation() == Rotation90) << what;
                    zone = placed->getRotation() == Rotation0 ? MapZoneWallLeft : MapZoneWallRight;
                    zoneRect = zone == MapZoneWallLeft ? &zones.left : &zones.right;
                }
                Rect mat;
                // Converts the box into the flat plane in which the floor and both unfolded walls
                // lie, relative to the floor's corner. Without a result there are no cells to
                // check.
                if (!tmu::TileRect2MatRect(mat, zone, box, floorOrigin)) {
                    ADD_FAILURE() << what << ": no mat rectangle";
                    continue;
                }
                EXPECT_TRUE(tmu::containsRect(flat(*zoneRect), mat))
                    << what << " lies inside its zone (mat " << mat.origin.x << ", " << mat.origin.y << ", "
                    << mat.size.width << ", " << mat.size.height << ")";
                auto& cells = size.zh <= 0 ? flatCells : tallCells;
                // Rounds outwards, so a cell touched only in part counts as taken: a mat from 3.5
                // to 5.2 takes cells 3, 4 and 5.
                for (int y = int(std::floor(mat.origin.y)); y < int(std::ceil(mat.getMaxY())); ++y) {
                    for (int x = int(std::floor(mat.origin.x)); x < int(std::ceil(mat.getMaxX())); ++x) {
                        // Insertion fails when the cell already has an owner. Floor and wall items
                        // can share one map because the three zones do not overlap in the unfolded
                        // plane.
                        EXPECT_TRUE(cells.emplace(Cell{x, y}, tag).second) << what << " overlaps at (" << x << ", " << y << ")";
                    }
                }
                // The stated top must equal the item's height, since raised items are compared
                // with that height.
                if (record->isPlaceOnTop()) {
                    EXPECT_NEAR(record->getTopZ(), size.zh, 1e-4) << what;
                    supports[tag] = {box, {}};
                }
            }
        }
        // Requires at least six items besides the coverings, so an empty or barely filled room
        // does not pass by having nothing to check.
        EXPECT_GT(tag, 5) << where;
        return tallCells;
    }

    engine::RefPtr<RoomTileMap> map;
    Zones zones;
};

TEST_F(RoomContentTest, MapLoadsWithItsLayersAndZones)
{
    EXPECT_EQ(map->getMapOrientation(), engine::TMXOrientation::Isometric);
    EXPECT_EQ(map->getTileSize(), Size(80, 40));
    const Size mapSize = map->getMapSize();
    // An isometric map is (width + height) times half a tile wide. With tiles 80 wide that is 40
    // points for each step, so a sum of 50 gives 2000 points.
    EXPECT_LE(mapSize.width + mapSize.height, 50) << "fits the 2000-point room view";
    for (const char* name : {"floor", "wallLeft", "wallRight", "floorGrid", "wallGridLeft", "wallGridRight", "roomEntity"}) {
        EXPECT_NE(map->getLayer(name), nullptr) << name;
    }
    engine::RefPtr<engine::TMXMapInfo> info = engine::TMXMapInfo::create(contentDir() + "RoomScene.tmx");
    ASSERT_TRUE(info);
    for (const auto& layer : info->layers) {
        for (uint32_t gid : layer->tiles) {
            // The top bits of a tile id carry the flips and would make it look huge, so they are
            // masked off before the comparison. An id at or above the limit would collide with
            // those given to the coverings.
            EXPECT_LT(gid & ~engine::kTMXFlipFlags, tmu::kFloorCoveringFirstGid) << "the map's own ids stay below the coverings";
        }
    }

    for (const ZOrderSort::Rect* zone : {&zones.floor, &zones.left, &zones.right}) {
        // Zones start at 1 or later, leaving the first row and column of the map outside them.
        EXPECT_GE(zone->x, 1);
        EXPECT_GE(zone->y, 1);
        EXPECT_LE(zone->maxX(), mapSize.width);
        EXPECT_LE(zone->maxY(), mapSize.height);
    }
    const ZOrderSort::Rect& f = zones.floor;
    EXPECT_TRUE(f.xw >= 12 && f.xw <= 16 && f.yl >= 12 && f.yl <= 16) << "a floor of about 14 x 14";
    // These are the two tiles that the starter room has to leave free for avatars, so they must
    // lie on the floor.
    for (const engine::Vec2& tile : {engine::Vec2(12, 22), engine::Vec2(16, 16)}) {
        EXPECT_TRUE(tmu::containsRect(flat(f), Rect(tile.x, tile.y, 1, 1))) << tile.x << ", " << tile.y;
    }
    // Both walls unfolded beyond the floor's minimum edges, as tall as their zone is wide.
    EXPECT_EQ(zones.left.maxX(), f.x);
    // The left wall lies along the x axis before the floor and shares its y range. Its extent in x
    // stands for height once folded up, hence the comparison of zh with xw below. The right wall
    // mirrors this along y.
    EXPECT_EQ(zones.left.y, f.y);
    EXPECT_EQ(zones.left.yl, f.yl);
    EXPECT_EQ(zones.left.zh, zones.left.xw);
    EXPECT_EQ(zones.right.maxY(), f.y);
    EXPECT_EQ(zones.right.x, f.x);
    EXPECT_EQ(zones.right.xw, f.xw);
    EXPECT_EQ(zones.right.zh, zones.right.yl);
    EXPECT_EQ(f.zh, ZOrderSort::kUnsetHeight);
}

TEST_F(RoomContentTest, CoveringsBuildTheirLayersOnTheRealMap)
{
    // Packaged coverings and the downloadable ones, once their packages are in.
    ASSERT_TRUE(installServedContent());
    std::set<int> built;
    for (const auto& record : ResTable::getInstance()->getDecorationItems()) {
        auto* item = dynamic_cast<DecorationItem*>(record.get());
        // Compares by order: types below the floor covering are ordinary items. The cast also
        // gives null for records that are not items, such as suits.
        if (!item || item->getTypeId() < DecorationItem::DecoPositionFloorCovering) continue;
        EXPECT_FALSE(item->isSummaryOnly()) << item->getId();
        const bool floor = item->getTypeId() == DecorationItem::DecoPositionFloorCovering;
        // A wall covering has to work on both walls, so it is built twice.
        for (MapZone zone : floor ? std::vector<MapZone>{MapZoneFloor} : std::vector<MapZone>{MapZoneWallLeft, MapZoneWallRight}) {
            SCOPED_TRACE("covering " + std::to_string(item->getId()) + " zone " + std::to_string(zone));
            DecorationRotation rotation = RotationNone;
            bool flip = false;
            // Rotation and flip are filled in by this call and decide the block size and the tile
            // id below.
            engine::RefPtr<engine::TMXTilesetInfo> set = tmu::createTMXTilesetInfo(item, zone, rotation, flip);
            ASSERT_TRUE(set) << logged;
            Size cell(item->getTileSize3D().xw, item->getTileSize3D().yl);
            // As with furniture, a rotation with the other footprint swaps the sides of the
            // repeated block.
            if (!shareFootprint(rotation, Rotation0)) std::swap(cell.width, cell.height);
            // The horizontal flip travels as a flag bit in the tile id, so one tileset image can
            // serve mirrored.
            const uint32_t gid = set->firstGid | (flip ? engine::kTMXTileHorizontalFlag : 0);
            engine::RefPtr<engine::TMXLayerInfo> info =
                tmu::createTMXLayerInfo(zone, gid, cell, map->getMapSize(), flat(zones.floor));
            ASSERT_TRUE(info);
            engine::RefPtr<engine::TMXLayer> layer =
                engine::TMXLayer::create(set.get(), info.get(), map->getTileSize(), engine::TMXOrientation::Isometric);
            ASSERT_TRUE(layer) << logged;
            // The covering reaches every cell the map's own default layer fills.
            const char* own = zone == MapZoneFloor ? "floor" : zone == MapZoneWallLeft ? "wallLeft" : "wallRight";
            engine::TMXLayer* mapLayer = map->getLayer(own);
            ASSERT_NE(mapLayer, nullptr);
            int cells = 0;
            for (int y = 0; y < int(map->getMapSize().height); ++y) {
                for (int x = 0; x < int(map->getMapSize().width); ++x) {
                    if (layer->getTileGIDAt({float(x), float(y)})) ++cells;
                    if (mapLayer->getTileGIDAt({float(x), float(y)}) == 0) continue;
                    // A block covers its cell and the ones before it in its row and column.
                    bool covered = false;
                    // Looks for a block whose anchor lies at or after this cell. With 2 by 2
                    // blocks, cell (3, 5) is covered by a tile at (3, 5), (4, 5), (3, 6) or (4,
                    // 6). A size below 1 still checks the cell itself.
                    for (int dy = 0; dy < std::max(1, int(cell.height)) && !covered; ++dy) {
                        for (int dx = 0; dx < std::max(1, int(cell.width)) && !covered; ++dx) {
                            covered = layer->getTileGIDAt({float(x + dx), float(y + dy)}) != 0;
                        }
                    }
                    EXPECT_TRUE(covered) << own << " cell (" << x << ", " << y << ")";
                }
            }
            // Guards the loop above, which would check nothing if the map's own layer were empty.
            EXPECT_GT(cells, 0);
        }
        built.insert(item->getId());
    }
    EXPECT_GE(built.size(), 10u);
    EXPECT_TRUE(built.count(100120000)) << "the default floor";
    EXPECT_TRUE(built.count(100110000)) << "the default wall";
}

TEST_F(RoomContentTest, SuitsAndTheStarterRoomFitTheirZones)
{
    rapidjson::Document materials = contentJson("material.json");
    int suits = 0;
    for (const rapidjson::Value& e : materials["decoration"].GetArray()) {
        if (e["category_id"].GetInt() != DecorationSuit::kCategoryId) continue;
        // The table still holds only the committed records here, and served items are not allowed
        // in these suits.
        auto* suit = dynamic_cast<DecorationSuit*>(ResTable::getInstance()->getDecorationMaterialById(e["id"].GetInt()));
        ASSERT_NE(suit, nullptr);
        expectPlaces(suit->getItems(), "suit " + std::to_string(suit->getId()));
        ++suits;
    }
    EXPECT_EQ(suits, 4);

    // A served suit, read from its package as the editor reads it once downloaded, places on
    // the same rules and needs at least four packages of its own.
    ASSERT_TRUE(installServedContent());
    // The suits are looked up in the rebuilt table, not in the instance used by the loop above.
    rapidjson::Document served = contentJson("served/lists/material.json");
    int servedSuits = 0;
    for (const rapidjson::Value& e : served["decoration"].GetArray()) {
        if (e["category_id"].GetInt() != DecorationSuit::kCategoryId) continue;
        auto* suit = dynamic_cast<DecorationSuit*>(ResTable::getInstance()->getDecorationMaterialById(e["id"].GetInt()));
        ASSERT_NE(suit, nullptr);
        EXPECT_FALSE(suit->isInternal());
        const std::string where = "served suit " + std::to_string(suit->getId());
        expectPlaces(suit->getItems(), where, true);
        // A set of package addresses, so several items from one package count once and items
        // shipped with the game do not count.
        std::set<std::string> packages;
        for (const auto& placed : suit->getItems()) {
            DecorationItem* record = placed->getShopItem();
            if (record && !record->isInternal()) packages.insert(record->getPackageUrl());
        }
        EXPECT_GE(packages.size(), 4u) << where;
        ++servedSuits;
    }
    EXPECT_GE(servedSuits, 1);

    // The starter room is plain JSON, read as the visitor room reads it.
    rapidjson::Document room = contentJson("visit_room.json");
    ASSERT_TRUE(room.IsObject());
    const rapidjson::Value& furniture = room["female"]["furniture"];
    std::vector<engine::RefPtr<RoomDecorationItem>> items;
    for (const rapidjson::Value& v : furniture.GetArray()) {
        // The new item is autoreleased, and the smart pointer in the list keeps it alive during
        // the check.
        engine::RefPtr<RoomDecorationItem> item = engine::createAutoreleased<RoomDecorationItem>();
        ASSERT_TRUE(item->readFrom(v));
        items.push_back(item);
    }
    const std::map<Cell, int> tall = expectPlaces(items, "starter room");
    // Only tall items block an avatar, so a rug may still lie on these tiles.
    for (const Cell& avatar : {Cell{12, 22}, Cell{16, 16}}) {
        EXPECT_EQ(tall.count(avatar), 0u) << "tile (" << avatar.first << ", " << avatar.second << ") stays free";
    }
}

} // namespace
