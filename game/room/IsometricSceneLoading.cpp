// The room scene's start-up, coverings and the loading of a room's items.
#include "game/room/IsometricScene.h"

#include "engine/base/Log.h"
#include "engine/sprite/Sprite.h"
#include "engine/tmx/TMXLayer.h"
#include "game/room/TileMapUtility.h"

#include <algorithm>

namespace {
// The four orders rise from the room entity through the floor and left wall to the right wall, and
// the entity has to stay lowest. loadRoomGrid writes its own -3000, -2000 and -1000 for the grid
// layers under a different parent, so a change here does not reach them.
constexpr int kFloorLayerOrder = -3000;
constexpr int kWallLeftLayerOrder = -2000;
constexpr int kWallRightLayerOrder = -1000;
constexpr int kRoomEntityOrder = -4000;
// The room's fixed scenery and the floor edge sit this far below the map's tiles.
constexpr float kFloorEdgeDrop = 7;
} // namespace

IsometricScene* IsometricScene::create(const engine::Size& viewSize)
{
    return engine::createAutoreleased<IsometricScene>(viewSize);
}

IsometricScene::~IsometricScene() = default;

RoomTileMap* IsometricScene::loadTileMap() { return RoomTileMap::create("RoomScene.tmx"); }

// Builds the scene in a fixed order: layers, map, sizes, grids, scenery, zones. A map that does
// not load is fatal, while missing zones are only logged, because the grid then stays void and
// refuses each placement.
bool IsometricScene::initWithViewSize(const engine::Size& viewSize)
{
    if (!engine::Layer::init()) return false;
    backgroundLayer_ = engine::Layer::create();
    objectsLayer_ = engine::Layer::create();
    foregroundLayer_ = engine::Layer::create();
    for (engine::Layer* layer : {backgroundLayer_.get(), objectsLayer_.get(), foregroundLayer_.get()}) {
        layer->setContentSize(viewSize);
        addChild(layer);
    }
    tileMap_ = loadTileMap();
    if (!tileMap_) {
        engine::log("IsometricScene: the room map does not load");
        return false;
    }
    mapSize_ = tileMap_->getMapSize();
    tileSize_ = tileMap_->getTileSize();
    viewSize_ = viewSize;
    // The matrices take their size from the map and must exist before loadZones, which opens cells
    // in them.
    initMapMat(mapSize_);

    backgroundLayer_->addChild(tileMap_.get());
    setContentSize(viewSize);
    const engine::Size& content = tileMap_->getContentSize();
    tileMap_->setAnchorPoint({0, 0});
    // The map is centred across the view and has a tenth of the spare height below it. A view of
    // 1000 by 700 with content of 800 by 600 puts it at (100, 10). This comes before the scenery
    // is loaded, since loadFloorDown reads the position.
    tileMap_->setPosition((viewSize.width - content.width) * 0.5f, (viewSize.height - content.height) * 0.1f);

    loadRoomEntity();
    loadFloorDown();
    loadRoomGrid();
    if (!loadZones()) engine::log("IsometricScene: the map has no \"mapZone\" objects; nothing can be placed");
    return true;
}

engine::Vec2 IsometricScene::getMapPosition() const
{
    return tileMap_ ? tileMap_->getPosition() : engine::Vec2::ZERO;
}

void IsometricScene::loadRoomEntity()
{
    engine::TMXLayer* entity = tileMap_->getLayer("roomEntity");
    if (!entity) return;
    entity->setAntiAliasTexParameters();
    tileMap_->reorderChild(entity, kRoomEntityOrder);
    // The shift matches the one used for the floor edge, so both stay aligned when kFloorEdgeDrop
    // changes.
    entity->setPositionY(entity->getPositionY() - kFloorEdgeDrop);
}

void IsometricScene::loadFloorDown()
{
    engine::Sprite* edge = engine::Sprite::create("floorDown@2x.png");
    if (!edge) return;
    edge->setAnchorPoint({0.5f, 0});
    engine::Vec2 map = getMapPosition();
    // With its anchor at the bottom centre, the edge sits at the middle of the map's width and 7
    // below its lower side: a map at (100, 10) that is 800 wide gives (500, 3).
    edge->setPosition(map.x + tileMap_->getContentSize().width * 0.5f, map.y - kFloorEdgeDrop);
    foregroundLayer_->addChild(edge);
}

// Moves the three placement grids out of the map into the foreground layer and hides them until
// they are asked for. A layer missing from the map leaves its member null, which the two
// visibility setters allow for.
void IsometricScene::loadRoomGrid()
{
    struct GridLayer {
        const char* name;
        int order;
        engine::RefPtr<engine::TMXLayer>* slot;
    };
    for (const GridLayer& grid : {GridLayer{"floorGrid", -3000, &floorGrid_},
                                  GridLayer{"wallGridLeft", -2000, &wallGridLeft_},
                                  GridLayer{"wallGridRight", -1000, &wallGridRight_}}) {
        engine::TMXLayer* layer = tileMap_->getLayer(grid.name);
        if (!layer) continue;
        *grid.slot = layer;
        layer->setAnchorPoint({0, 0});
        // The member reference is set before this call, so the layer stays alive while it changes
        // parents.
        tileMap_->takeLayerOut(layer, foregroundLayer_.get(), grid.order);
        layer->setVisible(false);
    }
}

// Reads the three zones and opens their cells in the base grid. False means that the whole object
// group is missing; a single absent or unreadable zone is skipped, and its cells stay void.
bool IsometricScene::loadZones()
{
    engine::TMXObjectGroup* group = tileMap_->getObjectGroup("mapZone");
    if (!group) return false;
    struct Zone {
        const char* name;
        engine::Rect* rect;
    };
    engine::Rect bounds{0, 0, mapSize_.width, mapSize_.height};
    for (const Zone& zone : {Zone{"MapZoneFloor", &floorZone_}, Zone{"MapZoneWallLeft", &wallLeftZone_},
                             Zone{"MapZoneWallRight", &wallRightZone_}}) {
        engine::TMXProperties object = group->getObject(zone.name);
        ZOrderSort::Rect box;
        if (object.empty() || !TileMapUtility::getTileRectFrom(object, tileSize_, mapSize_, box)) continue;
        engine::Rect rect{box.x, box.y, box.xw, box.yl};
        // Clip to the map so that no grid write can leave the matrices.
        float x0 = std::max(rect.getMinX(), 0.0f), y0 = std::max(rect.getMinY(), 0.0f);
        // In a map 20 wide, a zone starting at 18 with a width of 4 is cut to columns 18 and 19.
        // The max with 0 in the next step turns a zone wholly outside into an empty one instead of
        // giving it a negative size.
        float x1 = std::min(rect.getMaxX(), bounds.getMaxX()), y1 = std::min(rect.getMaxY(), bounds.getMaxY());
        engine::Rect clipped{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        if (!(clipped == rect)) {
            engine::log("IsometricScene: zone %s reaches outside the map, clipped", zone.name);
        }
        *zone.rect = clipped;
        if (clipped.size.width > 0 && clipped.size.height > 0) {
            // Void becomes 0 here, and this is what makes the cells usable. cv::Rect fails on a
            // range outside the matrix, hence the clipping and the test for a positive size.
            baseGrid_(cv::Rect(int(x0), int(y0), int(clipped.size.width), int(clipped.size.height))).setTo(0);
        }
    }
    return true;
}

void IsometricScene::onEnter()
{
    engine::Layer::onEnter();
    updateFromModels();
}

void IsometricScene::onExit()
{
    // Writing back has to come first, because it walks the sprites that the next call removes.
    updateToModel();
    clearRoomObjects();
    engine::Layer::onExit();
}

// Replaces the item list and rebuilds the room. Positions that sprites have not yet written to
// their models are dropped with them, so call updateToModel beforehand if they should be kept.
void IsometricScene::reloadData(const RoomItemList& items)
{
    roomItems_ = items;
    updateFromModels();
}

void IsometricScene::updateToModel()
{
    for (DecorationSprite* sprite : getObjectSprites()) sprite->updateToModel();
}

void IsometricScene::clearZonesInGrids()
{
    auto clear = [&](const engine::Rect& r, bool flatToo) {
        // A zone that was not loaded has an empty rectangle and is skipped. Resetting zone cells
        // rather than the whole base grid keeps the void around the zones.
        if (r.size.width <= 0 || r.size.height <= 0) return;
        cv::Rect cells(int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height));
        baseGrid_(cells).setTo(0);
        if (flatToo) flatGrid_(cells).setTo(0);
    };
    clear(floorZone_, true);
    clear(wallLeftZone_, false);
    clear(wallRightZone_, false);
}

// Rebuilds the room from roomItems_. Sprites go first, then the cells, then the tags of reserved
// places, and only then are coverings and items loaded, since items are tested against the grids
// and would collide with leftovers.
void IsometricScene::updateFromModels()
{
    clearRoomObjects();
    clearZonesInGrids();
    // Reserved tags belong to no sprite, so clearRoomObjects does not deal with them; they are
    // kept in a set of their own for this purpose.
    for (int tag : reservedTags_) usedTags_.erase(tag);
    reservedTags_.clear();
    loadRoomFloor(tileMap_.get(), getRoomItemForFloor(), true);
    loadRoomWall(tileMap_.get(), getRoomItemForWall(), true);
    invalidItems_ = loadRoomObjects(tileMap_.get(), roomItems_);
}

namespace {
// A record the room can show: fully read, and not for a newer game.
bool usableRecord(DecorationItem* record)
{
    return record && !record->isSummaryOnly() && record->isAppVersionOK();
}

RoomDecorationItem* firstCovering(const RoomItemList& items, int kind)
{
    // The first usable covering of the kind wins and later ones are ignored. Null lets the loader
    // fall back to the default covering.
    for (const auto& item : items) {
        DecorationItem* record = item->getShopItem();
        if (usableRecord(record) && record->getTypeId() == kind) return item.get();
    }
    return nullptr;
}
} // namespace

RoomDecorationItem* IsometricScene::getRoomItemForFloor() const
{
    return firstCovering(roomItems_, DecorationItem::DecoPositionFloorCovering);
}

RoomDecorationItem* IsometricScene::getRoomItemForWall() const
{
    return firstCovering(roomItems_, DecorationItem::DecoPositionWallCovering);
}

namespace {
// One covering layer of a zone, or null with the failure logged.
engine::TMXLayer* buildCovering(DecorationItem* record, MapZone zone, const engine::Size& tileSize,
                                const engine::Size& mapSize, const engine::Rect& zoneRect,
                                engine::TMXOrientation orientation, uint32_t& gidOut)
{
    // Both values are outputs of createTMXTilesetInfo: the rotation decides below whether the
    // footprint is turned, and the flip goes into the tile number.
    DecorationRotation rotation = RotationNone;
    bool flip = false;
    bool floor = zone == MapZoneFloor;
    engine::RefPtr<engine::TMXTilesetInfo> tileset = TileMapUtility::createTMXTilesetInfo(record, zone, rotation, flip);
    std::string text = record->toString();
    if (!tileset) {
        engine::log(floor ? "TMXTilesetInfo error::\n DecorationItem:(%s)"
                          : "TMXTilesetInfo is null error::\nDecorationItem:(%s)",
                    text.c_str());
        return nullptr;
    }
    const auto& size = record->getTileSize3D();
    engine::Size cell{size.xw, size.yl};
    // A rotation that does not share its footprint with Rotation0 swaps the sides, so a 2 by 3
    // cell is laid as 3 by 2.
    if (!shareFootprint(rotation, Rotation0)) std::swap(cell.width, cell.height);
    // In the TMX format the top bit of a tile number mirrors the tile horizontally. A first number
    // of 1 with a flip becomes 0x80000001.
    uint32_t gid = tileset->firstGid | (flip ? 0x80000000u : 0u);
    gidOut = gid;
    engine::RefPtr<engine::TMXLayerInfo> info = TileMapUtility::createTMXLayerInfo(zone, gid, cell, mapSize, zoneRect);
    if (!info) {
        engine::log(floor ? "TMXLayerInfo error::\nDecorationItem:(%s)" : "TMXLayerInfo is null error::\nDecorationItem:(%s)",
                    text.c_str());
        return nullptr;
    }
    engine::TMXLayer* layer = engine::TMXLayer::create(tileset.get(), info.get(), tileSize, orientation);
    if (!layer) {
        engine::log("TMXLayer error::\nDecorationItem:(%s)", text.c_str());
        return nullptr;
    }
    layer->setAntiAliasTexParameters();
    return layer;
}

// Swaps in a covering layer under `name`, removing the one it replaces.
void swapLayer(RoomTileMap* map, engine::TMXLayer* layer, const char* name, int order)
{
    // The reference protects the new layer during the swap. Old layers are removed in a loop in
    // case several share the name, and the new one is added afterwards, so the loop cannot remove
    // it.
    engine::RefPtr<engine::TMXLayer> keep = layer;
    while (engine::TMXLayer* old = map->getLayer(name)) map->removeChild(old, true);
    layer->setLayerName(name);
    map->addChild(layer, order, order);
}
} // namespace

// Lays the floor from the item's record, or from the default one when that record is unusable and
// useDefault is set. A usable record of the wrong type is refused, not replaced by the default.
// The new layer is complete before the swap, so a failure leaves the old floor in place.
bool IsometricScene::loadRoomFloor(RoomTileMap* map, RoomDecorationItem* item, bool useDefault)
{
    if (!map) return false;
    DecorationItem* record = item ? item->getShopItem() : nullptr;
    if (!usableRecord(record) && useDefault) record = DecorationManager::getInstance()->getShopItemByID(kDefaultFloorId);
    if (!usableRecord(record) || record->getTypeId() != DecorationItem::DecoPositionFloorCovering) return false;
    uint32_t gid = 0;
    engine::TMXLayer* layer = buildCovering(record, MapZoneFloor, tileSize_, mapSize_, floorZone_,
                                            map->getMapOrientation(), gid);
    if (!layer) return false;
    swapLayer(map, layer, "floor", kFloorLayerOrder);
    return true;
}

// Follows loadRoomFloor in choosing a record, but builds two layers from it. Both exist before
// either is swapped in, so false means that the old walls are untouched.
bool IsometricScene::loadRoomWall(RoomTileMap* map, RoomDecorationItem* item, bool useDefault)
{
    if (!map) return false;
    DecorationItem* record = item ? item->getShopItem() : nullptr;
    if (!usableRecord(record) && useDefault) record = DecorationManager::getInstance()->getShopItemByID(kDefaultWallId);
    if (!usableRecord(record)) return false;
    if (record->getTypeId() != DecorationItem::DecoPositionWallCovering) {
        engine::log("IsometricScene::loadRoomWall::DecorationItem error...");
        return false;
    }
    uint32_t gid = 0;
    // The walls stand along the floor's back edges: their cells are laid out from the floor zone.
    engine::RefPtr<engine::TMXLayer> right = buildCovering(record, MapZoneWallRight, tileSize_, mapSize_,
                                                           floorZone_, map->getMapOrientation(), gid);
    if (!right) return false;
    engine::RefPtr<engine::TMXLayer> left = buildCovering(record, MapZoneWallLeft, tileSize_, mapSize_,
                                                          floorZone_, map->getMapOrientation(), gid);
    // Both walls or neither: a half-built pair would show two pictures on one wall.
    if (!left) return false;
    swapLayer(map, right.get(), "wallRight", kWallRightLayerOrder);
    swapLayer(map, left.get(), "wallLeft", kWallLeftLayerOrder);
    return true;
}

void IsometricScene::reserveCells(RoomDecorationItem* item, DecorationItem* record)
{
    // An item shown nowhere still holds its place, so nothing is put where it stands.
    const auto& size = record->getTileSize3D();
    const auto& p = item->getPosition();
    // A raised item would hold cells on its support's surface, not on the floor, so there is
    // nothing to reserve in these grids.
    if (p.z > 0 && record->getTypeId() == DecorationItem::DecoPositionFloor) return;
    ZOrderSort::Rect box{p.x, p.y, 0, size.xw, size.yl, size.zh};
    if (!shareFootprint(item->getRotation(), Rotation0)) std::swap(box.xw, box.yl);
    MapZone zone = getMapZoneForTileRect(box, record->getTypeId(), item->getRotation());
    engine::Rect r;
    bool flat = !(size.zh > 0);
    // Both tags are 0, so the cells must be entirely free in the grid of that kind. A reservation
    // does not write over an item already placed.
    if (zone == MapZoneNone || !matRectOf(box, zone, r) || !allMapMatTag(r, 0, 0, flat)) return;
    // The height selects the tag's kind in the same way as it selects the grid, which the sharing
    // rule depends on: a tall item can still stand over a reserved rug.
    int tag = getValidSpriteTag(size.zh);
    if (setMapMatTag(r, zone, tag, flat)) reservedTags_.insert(tag);
    else usedTags_.erase(tag);
}

// Sorts the items into flat, tall and raised, then places them in that order, because a raised
// item needs its support to be there already. The returned list has items that found no valid
// place; those that cannot be shown for want of content go to unavailableItems_. Coverings,
// deleted items and items with a negative height are in neither.
RoomItemList IsometricScene::loadRoomObjects(RoomTileMap* map, const RoomItemList& items)
{
    RoomItemList refused;
    unavailableItems_.clear();
    std::vector<RoomDecorationItem*> flatOnes, tallOnes, raisedOnes;
    for (const auto& item : items) {
        if (!item) continue;
        DecorationItem* record = item->getShopItem();
        const auto& p = item->getPosition();
        // The type is read only from a full record. A summary falls through to the unavailable
        // branch, even if it belongs to a covering.
        if (record && !record->isSummaryOnly() && (record->getTypeId() == DecorationItem::DecoPositionFloorCovering ||
                                                   record->getTypeId() == DecorationItem::DecoPositionWallCovering)) {
            continue; // coverings are layers of the map
        }
        if (item->getOperation() == OperationDelete) continue;
        if (!record || record->isSummaryOnly() || !record->isAppVersionOK()) {
            engine::log("IsometricScene: decoration %d at (%.0f, %.0f, %.2f) unavailable: %s", item->getId(),
                        double(p.x), double(p.y), double(p.z),
                        !record ? "unknown decoration" : record->isSummaryOnly() ? "its package is not here"
                                                                                 : "needs a newer game");
            unavailableItems_.push_back(item);
            // A record needing a newer game still tells where the item stands.
            if (record && !record->isSummaryOnly() && p.z >= 0) reserveCells(item.get(), record);
            continue;
        }
        if (p.z < 0) {
            engine::log("IsometricScene: decoration %d at (%.0f, %.0f, %.2f) skipped: negative height", item->getId(),
                        double(p.x), double(p.y), double(p.z));
            continue;
        }
        bool flat = !(record->getTileSize3D().zh > 0);
        // Height above 0 means standing on something only for floor furniture. A wall item with z
        // above 0 simply hangs higher and stays with the flat or tall ones.
        if (p.z > 0 && record->getTypeId() == DecorationItem::DecoPositionFloor) {
            raisedOnes.push_back(item.get());
        } else {
            (flat ? flatOnes : tallOnes).push_back(item.get());
        }
    }
    // The flag holds back the sorting in moveSprite and must be reset before the single sort at
    // the end.
    loading_ = true;
    auto place = [&](RoomDecorationItem* item) {
        bool buildable = true;
        // The second argument separates the two failures: false means that the sprite could not be
        // created, while true with a null result means that it has no valid place.
        if (addSprite(item, buildable)) return;
        DecorationItem* record = item->getShopItem();
        // A sprite that could not be built at all is a matter of content, not of placement.
        if (!buildable) {
            const auto& p = item->getPosition();
            engine::log("IsometricScene: decoration %d at (%.0f, %.0f, %.2f) unavailable: its pictures do not load",
                        item->getId(), double(p.x), double(p.y), double(p.z));
            unavailableItems_.push_back(item);
            reserveCells(item, record);
            return;
        }
        refused.push_back(item);
    };
    for (auto* item : flatOnes) place(item);
    for (auto* item : tallOnes) place(item);
    for (auto* item : raisedOnes) {
        size_t before = refused.size();
        place(item);
        // Its support may be one of the items that could not be shown.
        if (refused.size() > before && !unavailableItems_.empty() && !getSpriteAtTileXY({item->getPosition().x, item->getPosition().y}, true)) {
            refused.pop_back();
            unavailableItems_.push_back(item);
        }
    }
    loading_ = false;
    resortSprites(defaultSortBase());
    return refused;
}

// Gives a sprite a tag unless it already has one in use, then registers it for lookup by tag.
// Cells store just the tag, so without the entry a cell could not be traced back to its sprite.
void IsometricScene::adoptSprite(DecorationSprite* sprite)
{
    if (sprite->getSpriteTag() < 0 || !usedTags_.count(sprite->getSpriteTag())) {
        sprite->setSpriteTag(getValidSpriteTag(sprite->getObjectZHeight()));
    }
    spritesByTag_[sprite->getSpriteTag()] = sprite;
    if (touchEnabled_) sprite->enableSingleTouch(this, touchMode_);
}

DecorationSprite* IsometricScene::addSprite(RoomDecorationItem* item)
{
    bool buildable = true;
    return addSprite(item, buildable);
}

// Creates a sprite, checks its zone, adds it to the objects layer and lets moveSprite claim the
// cells. Null with outBuildable still true covers a missing record, a kind that is not furniture
// and a place that is outside or taken.
DecorationSprite* IsometricScene::addSprite(RoomDecorationItem* item, bool& outBuildable)
{
    outBuildable = true;
    if (!item) return nullptr;
    DecorationItem* record = item->getShopItem();
    if (!record) return nullptr;
    int kind = record->getTypeId();
    if (kind != DecorationItem::DecoPositionFloor && kind != DecorationItem::DecoPositionWall) return nullptr;
    engine::RefPtr<DecorationSprite> sprite = DecorationSprite::create(item, tileSize_, mapSize_);
    if (!sprite) {
        outBuildable = false;
        return nullptr;
    }
    const auto& p = item->getPosition();
    ZOrderSort::Rect box = sprite->getObjectTileRect3D();
    if (kind == DecorationItem::DecoPositionFloor && box.z > 0 && sprite->isFlat()) {
        // Rugs and mats lie on the floor; only items with height stand on others.
        engine::log("IsometricScene::addSprite: flat decoration %d at (%.0f, %.0f, %.2f) put on the floor",
                    item->getId(), double(p.x), double(p.y), double(p.z));
        // Both the local box and the sprite are lowered: the box feeds the checks below, and the
        // sprite is asked for its own box later.
        box.z = 0;
        sprite->setObjectTileOrigin({box.x, box.y}, 0);
    }
    MapZone zone = getMapZoneForTileRect(box, kind, sprite->getRotation());
    engine::Rect r;
    const engine::Rect& z = zoneRect(zone);
    // The far corner here is the edge after the last cell, so this relies on containsPoint
    // including edges: a box from 2 to 5 fits a zone from 2 to 5.
    bool inside = zone != MapZoneNone && matRectOf(box, zone, r) && z.containsPoint(r.origin) &&
                  z.containsPoint({r.getMaxX(), r.getMaxY()});
    if (!inside) {
        engine::log("IsometricScene::addSprite: Not in Valid Rect: decoration %d at (%.0f, %.0f, %.2f)", item->getId(),
                    double(p.x), double(p.y), double(p.z));
        return nullptr;
    }
    // The sprite has to be added first, because this call gives it the tag that moveSprite writes
    // into the grids.
    addChildToObjectsLayer(sprite.get());
    // Start and target are the same box, so the fallback in moveSprite tries this very place again
    // and true means that the sprite stands there.
    if (!moveSprite(sprite.get(), box, box)) {
        engine::log("IsometricScene::addSprite: decoration %d at (%.0f, %.0f, %.2f) %s", item->getId(), double(p.x),
                    double(p.y), double(p.z), box.z > 0 ? "has no support under it" : "overlaps another item");
        // The tag is read and released before the sprite leaves the layer, and the local reference
        // keeps the sprite alive until the return.
        releaseTag(sprite->getSpriteTag());
        objectsLayer_->removeChild(sprite.get(), true);
        return nullptr;
    }
    return sprite.get();
}

// Removes the sprites and their lookup entries but leaves the grid cells marked. updateFromModels
// clears the zones right afterwards; after onExit the marks remain until the next onEnter.
void IsometricScene::clearRoomObjects()
{
    for (DecorationSprite* sprite : getObjectSprites()) {
        spritesByTag_.erase(sprite->getSpriteTag());
        objectsLayer_->removeChild(sprite, true);
    }
    furnitureOrder_.clear();
}

void IsometricScene::addChildToBackgroundLayer(engine::Node* node, int localZOrder)
{
    if (node) backgroundLayer_->addChild(node, localZOrder);
}

void IsometricScene::addChildToObjectsLayer(engine::Node* node, int localZOrder)
{
    if (!node) return;
    objectsLayer_->addChild(node, localZOrder);
    // A decoration gets its tag and touch handling whoever adds it, while other nodes are just
    // children of the layer.
    if (auto* sprite = dynamic_cast<DecorationSprite*>(node)) adoptSprite(sprite);
}

void IsometricScene::addChildToForegroundLayer(engine::Node* node, int localZOrder)
{
    if (node) foregroundLayer_->addChild(node, localZOrder);
}

void IsometricScene::setFloorGridVisible(bool visible, uint8_t opacity)
{
    if (!floorGrid_) return;
    floorGrid_->setVisible(visible);
    // The opacity is stored even when the grid is being hidden, so a later call has to pass the
    // value it wants again.
    floorGrid_->setOpacity(opacity);
}

void IsometricScene::setWallGridVisible(bool visible, uint8_t opacity)
{
    for (engine::TMXLayer* layer : {wallGridLeft_.get(), wallGridRight_.get()}) {
        // Each wall is tested separately, so a map with one wall grid still shows that one.
        if (!layer) continue;
        layer->setVisible(visible);
        layer->setOpacity(opacity);
    }
}
