// The room scene's occupancy grids and placement rules: tags, zones, moves, rotations, removal.
#include "game/room/IsometricScene.h"

#include "engine/base/Log.h"
#include "game/room/TileMapUtility.h"

#include <cmath>

namespace {
bool isFloorFurniture(const DecorationSprite* sprite)
{
    return sprite->getDecoPosition() == DecorationItem::DecoPositionFloor;
}
bool isRaised(const ZOrderSort::Rect& box) { return box.z > 0; }
} // namespace

// Steps the counter until neither the bare number nor the same number with the flat bit is in use,
// so one number stands for one item whichever kind it is. A height of 0 or less yields the flagged
// form: with the counter at 4 and 5 taken as a flat tag, a tall item gets 6 and a flat one gets 6
// with the bit set.
int IsometricScene::getValidSpriteTag(float zHeight)
{
    do {
        ++tagCounter_;
    } while (usedTags_.count(tagCounter_) || usedTags_.count(tagCounter_ | kFlatTagBit));
    int tag = zHeight <= 0 ? (tagCounter_ | kFlatTagBit) : tagCounter_;
    usedTags_.insert(tag);
    return tag;
}

// Frees the number and the lookup entry but leaves the grid cells alone. Cells that still hold the
// tag have to be cleared separately, or a later item given the same number would appear to own
// them.
void IsometricScene::releaseTag(int tag)
{
    usedTags_.erase(tag);
    spritesByTag_.erase(tag);
}

void IsometricScene::initMapMat(const engine::Size& size)
{
    // The base grid starts as void in each cell and loadZones later opens the zones by writing 0.
    // The flat grid starts at 0 throughout, so it cannot tell by itself that a cell lies outside a
    // zone. Rows come from the height and columns from the width, which is why cells are read as
    // (y, x).
    baseGrid_ = cv::Mat(int(size.height), int(size.width), CV_32SC1, cv::Scalar(kVoidCell));
    flatGrid_ = cv::Mat::zeros(int(size.height), int(size.width), CV_32SC1);
}

bool IsometricScene::isInsideGrid(int x, int y) const
{
    return !baseGrid_.empty() && x >= 0 && y >= 0 && x < baseGrid_.cols && y < baseGrid_.rows;
}

const engine::Rect& IsometricScene::zoneRect(MapZone zone) const
{
    // A static rectangle lets the method return a reference for MapZoneNone too; callers keep that
    // reference, so a temporary would dangle.
    static const engine::Rect none;
    switch (zone) {
    case MapZoneFloor: return floorZone_;
    case MapZoneWallLeft: return wallLeftZone_;
    case MapZoneWallRight: return wallRightZone_;
    default: return none;
    }
}

// Picks the zone an item would belong to from its kind, footprint and rotation, without checking
// that the box lies inside that zone; callers test that with getMapZoneForMatRect. A wall item at
// (0, 4) with Rotation0 gives the left wall, while the same place with Rotation90 gives none. At x
// equal to y the rotation alone decides.
MapZone IsometricScene::getMapZoneForTileRect(const ZOrderSort::Rect& rect, int decoPosition,
                                              DecorationRotation rotation) const
{
    if (decoPosition == DecorationItem::DecoPositionFloor) {
        return rect.xw > 0 && rect.yl > 0 ? MapZoneFloor : MapZoneNone;
    }
    if (decoPosition == DecorationItem::DecoPositionWall) {
        if (rect.x <= rect.y && rotation == Rotation0) return MapZoneWallLeft;
        if (rect.x >= rect.y && rotation == Rotation90) return MapZoneWallRight;
    }
    return MapZoneNone;
}

MapZone IsometricScene::getMapZoneForTileXY(const engine::Vec2& point, int decoPosition,
                                            DecorationRotation rotation) const
{
    // The box has sides of 1 because the floor test refuses a footprint with a zero side.
    return getMapZoneForTileRect({point.x, point.y, 0, 1, 1, 1}, decoPosition, rotation);
}

// Answers with the first zone that contains the whole rectangle, so one that straddles two zones
// or hangs over an edge gets MapZoneNone. That result is how callers detect an item that sticks
// out.
MapZone IsometricScene::getMapZoneForMatRect(const engine::Rect& rect) const
{
    for (MapZone zone : {MapZoneFloor, MapZoneWallLeft, MapZoneWallRight}) {
        if (TileMapUtility::containsRect(zoneRect(zone), rect)) return zone;
    }
    return MapZoneNone;
}

MapZone IsometricScene::getMapZoneForMatXY(const engine::Vec2& p) const
{
    for (MapZone zone : {MapZoneFloor, MapZoneWallLeft, MapZoneWallRight}) {
        const engine::Rect& r = zoneRect(zone);
        // The far edges are excluded: a zone starting at 2 and 3 wide owns columns 2, 3 and 4, and
        // column 5 is already outside.
        if (p.x >= r.getMinX() && p.x < r.getMaxX() && p.y >= r.getMinY() && p.y < r.getMaxY()) return zone;
    }
    return MapZoneNone;
}

// Turns a tile box into grid cells for the given zone. The floor zone's origin is the reference
// for the walls as well, so loadZones has to run before this gives useful cells.
bool IsometricScene::matRectOf(const ZOrderSort::Rect& box, MapZone zone, engine::Rect& out) const
{
    return TileMapUtility::TileRect2MatRect(out, zone, box, floorZone_.origin);
}

// Reads the base grid first and falls back to the flat grid where the base is free, unless
// baseOnly is set. A standing item therefore hides a flat one in the same cell; code that must
// know about the flat one has to read flatGrid_ directly. Points outside the map count as void.
int IsometricScene::getMapMatTag(const engine::Vec2& p, bool baseOnly) const
{
    if (baseGrid_.empty() || p.x < 0 || p.y < 0 || p.x > mapSize_.width - 1 || p.y > mapSize_.height - 1) {
        return kVoidCell;
    }
    int x = int(p.x), y = int(p.y);
    int value = baseGrid_.at<int>(y, x);
    if (value == 0 && !baseOnly) value = flatGrid_.at<int>(y, x);
    return value;
}

// Overwrites the whole rectangle or, when it returns false, nothing. It does not look at what the
// cells hold, so occupancy has to be tested beforehand. A tag of 0 frees the cells.
bool IsometricScene::setMapMatTag(const engine::Rect& r, MapZone zone, int tag, bool flatGrid)
{
    if (baseGrid_.empty() || zone == MapZoneNone || r.size.width <= 0 || r.size.height <= 0) return false;
    const engine::Rect& z = zoneRect(zone);
    // This is the last covered cell, not the edge after it: an origin of 4 and a width of 3 give
    // 6.
    engine::Vec2 far{r.origin.x + r.size.width - 1, r.origin.y + r.size.height - 1};
    if (!z.containsPoint(r.origin) || !z.containsPoint(far)) return false;
    int x = int(r.origin.x), y = int(r.origin.y), w = int(r.size.width), h = int(r.size.height);
    // The zone may reach the map's far edge (edges included): the matrices end there.
    if (!isInsideGrid(x, y) || !isInsideGrid(x + w - 1, y + h - 1)) return false;
    gridFor(flatGrid)(cv::Rect(x, y, w, h)).setTo(tag);
    return true;
}

// Looks at one grid only, and an empty or partly outside rectangle fails. Passing 0 for both tags
// asks whether the area is completely free.
bool IsometricScene::allMapMatTag(const engine::Rect& r, int tagA, int tagB, bool flatGrid) const
{
    if (baseGrid_.empty() || r.size.width <= 0 || r.size.height <= 0) return false;
    int x = int(r.origin.x), y = int(r.origin.y), w = int(r.size.width), h = int(r.size.height);
    if (!isInsideGrid(x, y) || !isInsideGrid(x + w - 1, y + h - 1)) return false;
    const cv::Mat& grid = flatGrid ? flatGrid_ : baseGrid_;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            int v = grid.at<int>(row, col);
            if (v != tagA && v != tagB) return false;
        }
    }
    return true;
}

bool IsometricScene::cellsHoldTagOrFree(const engine::Rect& r, int tag, bool flat) const
{
    return allMapMatTag(r, tag, 0, flat);
}

void IsometricScene::clearTagCells(const engine::Rect& r, int tag, bool flat)
{
    int x = int(r.origin.x), y = int(r.origin.y), w = int(r.size.width), h = int(r.size.height);
    cv::Mat& grid = gridFor(flat);
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            // Only cells with this tag are reset, so a stale or overlapping rectangle cannot wipe
            // out a neighbour. Cells off the grid are skipped, which lets callers pass a rectangle
            // they have not checked.
            if (isInsideGrid(col, row) && grid.at<int>(row, col) == tag) grid.at<int>(row, col) = 0;
        }
    }
}

// Removes a sprite's tag without relying on its box: it scans both grids in full, then takes the
// sprite off the surface and top list of the other registered sprites. Use it when the recorded
// cells may no longer match the box, as after a drag or a turn. The tag number itself stays
// reserved.
void IsometricScene::clearTagEverywhere(DecorationSprite* sprite)
{
    int tag = sprite->getSpriteTag();
    for (cv::Mat* grid : {&baseGrid_, &flatGrid_}) {
        for (int row = 0; row < grid->rows; ++row) {
            for (int col = 0; col < grid->cols; ++col) {
                if (grid->at<int>(row, col) == tag) grid->at<int>(row, col) = 0;
            }
        }
    }
    for (auto& [otherTag, other] : spritesByTag_) {
        if (other == sprite) continue;
        other->clearSurfaceTag(tag);
        other->removeTopSprite(sprite);
    }
}

DecorationSprite* IsometricScene::supportUnder(const ZOrderSort::Rect& box, DecorationSprite* self) const
{
    if (!isRaised(box)) return nullptr;
    // The origin cell of the box alone decides the support. A sprite cannot support itself, so
    // finding self there counts as no support.
    DecorationSprite* support = getSpriteAtTileXY({box.x, box.y}, true);
    return support == self ? nullptr : support;
}

namespace {
// Two tags may share a cell holding v when v is free, is the tag, or is of the other kind.
bool compatible(int v, int tag)
{
    // The XOR keeps the flat bit when exactly one of the two tags has it. With F as that bit, a
    // cell holding 5|F accepts tag 7, since a tall item may stand on a rug, but a cell holding 5
    // refuses 7, and 5|F refuses 7|F.
    return v == 0 || v == tag || ((v ^ tag) & IsometricScene::kFlatTagBit) != 0;
}
} // namespace

// Tests a target without changing the scene's grids. A raised floor item is judged by the support
// beneath it; anything else must resolve to a zone, lie wholly inside it and find each cell free,
// its own, or held by the other kind. Because its own tag is accepted, an item may move to a place
// that overlaps its present one.
bool IsometricScene::canMoveSprite(DecorationSprite* sprite, const ZOrderSort::Rect& to, const ZOrderSort::Rect& from)
{
    if (!sprite) return false;
    int kind = sprite->getDecoPosition();
    if (kind == DecorationItem::DecoPositionFloor && isRaised(to)) {
        // Only items with height stand on others; a raised flat item is refused.
        if (!(to.zh > 0)) return false;
        DecorationSprite* support = supportUnder(to, sprite);
        return support && support->canMoveSprite(sprite, to, from);
    }
    if (baseGrid_.empty() || to.xw < 0 || to.yl < 0) return false;
    MapZone zone = getMapZoneForTileRect(to, kind, sprite->getRotation());
    engine::Rect r;
    if (zone == MapZoneNone || !matRectOf(to, zone, r) || getMapZoneForMatRect(r) != zone) return false;
    int tag = sprite->getSpriteTag();
    int x = int(r.origin.x), y = int(r.origin.y), w = int(r.size.width), h = int(r.size.height);
    if (w <= 0 || h <= 0) return false;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            if (!isInsideGrid(col, row) || getMapZoneForMatXY({float(col), float(row)}) != zone) return false;
            // The flat grid needs its own test because the combined read below can hide it. Say
            // tall item 7 stands on rug 5|F: the combined read returns 7, which a second rug 6|F
            // may share, and only this line sees the rug already lying there.
            if (!compatible(flatGrid_.at<int>(row, col), tag)) return false;
            if (!compatible(getMapMatTag({float(col), float(row)}, false), tag)) return false;
        }
    }
    return true;
}

// Records a move in the grids: it frees the old cells or the old support's surface, then writes
// the tag at the new place. It does not repeat the occupancy test, so canMoveSprite should have
// accepted the target first. The old box is read with the rotation at touch start, because the
// sprite may have been turned since.
bool IsometricScene::moveObjectOnMap(DecorationSprite* sprite, const ZOrderSort::Rect& to, const ZOrderSort::Rect& from)
{
    if (!sprite) return false;
    int kind = sprite->getDecoPosition();
    bool floor = kind == DecorationItem::DecoPositionFloor;
    bool flat = sprite->isFlat();
    int tag = sprite->getSpriteTag();
    DecorationSprite* supportFrom = floor ? supportUnder(from, sprite) : nullptr;
    DecorationSprite* supportTo = floor ? supportUnder(to, sprite) : nullptr;

    MapZone oldZone = getMapZoneForTileRect(from, kind, sprite->getTouchStartRotation());
    engine::Rect oldRect;
    bool oldValid = false;
    if (supportFrom) {
        oldRect = supportFrom->getMatRect(from);
        // The old surface counts only if it holds nothing but this tag or free cells; otherwise
        // another item's marks could be erased.
        oldValid = oldRect.size.width > 0 && supportFrom->allMapMatTag(oldRect, tag, 0);
    } else if (oldZone != MapZoneNone && matRectOf(from, oldZone, oldRect)) {
        oldValid = getMapZoneForMatRect(oldRect) == oldZone && cellsHoldTagOrFree(oldRect, tag, flat);
    }

    MapZone newZone = getMapZoneForTileRect(to, kind, sprite->getRotation());
    if (newZone == MapZoneNone) return false;
    engine::Rect newRect;
    bool newMatches = matRectOf(to, newZone, newRect) && getMapZoneForMatRect(newRect) == newZone;
    // Freeing comes before writing because old and new cells may overlap. An item 2 wide going
    // from column 3 to 4 frees 3 and 4, then writes 4 and 5; the other order would leave 4 empty.
    // If the target resolves to neither a zone nor a support, the old cells are kept.
    if (oldValid && (newMatches || supportTo)) {
        if (supportFrom) {
            supportFrom->setMapMatTag(oldRect, 0);
            supportFrom->removeTopSprite(sprite);
        } else {
            clearTagCells(oldRect, tag, flat);
        }
    }
    if (flat) return setMapMatTag(newRect, newZone, tag, true);
    if (supportTo) {
        // The sprite joins the top list only after the support has recorded its cells, so a
        // refusal does not leave it listed there.
        if (!supportTo->moveObjectOnMap(sprite, to, from)) return false;
        supportTo->addTopSprite(sprite);
        return true;
    }
    return setMapMatTag(newRect, newZone, tag, false);
}

void IsometricScene::placeOnScreen(DecorationSprite* sprite, bool withTop)
{
    sprite->setPosition(tileSize_, mapSize_, getMapPosition(), withTop);
}

// Tries the target first and otherwise returns the sprite to its start. True means that it now has
// a recorded place, not that it reached the target, so a caller that needs to know has to compare
// positions.
bool IsometricScene::moveSprite(DecorationSprite* sprite, const ZOrderSort::Rect& to, const ZOrderSort::Rect& from)
{
    if (!sprite) return false;
    if (canMoveSprite(sprite, to, from)) {
        float z = to.z;
        // A raised item rests on its support's surface, whatever height it was given.
        if (isFloorFurniture(sprite) && isRaised(to)) {
            if (DecorationSprite* support = supportUnder(to, sprite)) z = support->getObjectZHeight();
        }
        ZOrderSort::Rect target = to;
        target.z = z;
        sprite->setObjectTileOrigin({to.x, to.y}, z);
        placeOnScreen(sprite, true);
        bool recorded = moveObjectOnMap(sprite, target, from);
        // While a room loads, sorting is put off and done once at the end of loadRoomObjects
        // instead of after each item.
        if (!loading_) resortSprites(defaultSortBase());
        return recorded;
    }
    // Back to where the move started, when that place is still free.
    int kind = sprite->getDecoPosition();
    int tag = sprite->getSpriteTag();
    bool flat = sprite->isFlat();
    DecorationRotation startRotation = sprite->getTouchStartRotation();
    MapZone zone = getMapZoneForTileRect(from, kind, startRotation);
    DecorationSprite* support = isFloorFurniture(sprite) ? supportUnder(from, sprite) : nullptr;
    engine::Rect r;
    bool ok;
    if (isFloorFurniture(sprite) && isRaised(from)) {
        // A raised start needs its support still present, with the surface there holding only this
        // tag or nothing. The comma-free first test on the width also rejects a box that the
        // support cannot map.
        ok = support && (r = support->getMatRect(from)).size.width > 0 && support->allMapMatTag(r, tag, 0);
    } else {
        ok = zone != MapZoneNone && matRectOf(from, zone, r) && getMapZoneForMatRect(r) == zone &&
             cellsHoldTagOrFree(r, tag, flat);
    }
    // Nothing has been changed up to here, so on failure the sprite keeps its position, rotation
    // and cells.
    if (!ok) return false;
    // Leave whatever cells the sprite holds now, wherever a drag or a turn has put it.
    clearTagEverywhere(sprite);
    // The height comes from the support as it is now, or is 0 on the floor or a wall. The starting
    // rotation is restored before placing, so that the screen position is worked out from the
    // final footprint.
    sprite->setObjectTileOrigin({from.x, from.y}, support ? support->getObjectZHeight() : 0);
    sprite->rotateTo(startRotation);
    placeOnScreen(sprite, true);
    if (support) {
        support->setMapMatTag(r, tag);
        support->addTopSprite(sprite);
    } else {
        setMapMatTag(r, zone, tag, flat);
    }
    if (!loading_) resortSprites(defaultSortBase());
    return true;
}

bool IsometricScene::canRotateSprite(DecorationSprite* sprite, DecorationRotation rotation)
{
    if (!sprite || !sprite->canRotateTo(rotation)) return false;
    ZOrderSort::Rect current = sprite->getObjectTileRect3D();
    ZOrderSort::Rect turned = sprite->getObjectTileRect3D(rotation);
    // The turn below is a trial, made through the base class so that an override in
    // DecorationSprite does not run. The saved rotation must be put back whatever the answer is,
    // so do not add a return between the two calls.
    DecorationRotation saved = sprite->getRotation();
    // The zone test reads the sprite's rotation: ask it at the new one.
    sprite->IsometricObject3D::rotateTo(rotation);
    bool ok = canMoveSprite(sprite, turned, current);
    sprite->IsometricObject3D::rotateTo(saved);
    return ok;
}

void IsometricScene::rotateSprite(DecorationSprite* sprite, DecorationRotation rotation)
{
    if (!sprite || rotation == sprite->getRotation() || !canRotateSprite(sprite, rotation)) return;
    // Both boxes and the old rotation are taken before the turn, since afterwards the sprite
    // reports its new state. The old cells are freed first because the two footprints can share
    // cells.
    ZOrderSort::Rect oldBox = sprite->getObjectTileRect3D();
    ZOrderSort::Rect newBox = sprite->getObjectTileRect3D(rotation);
    DecorationRotation oldRotation = sprite->getRotation();
    int kind = sprite->getDecoPosition();
    int tag = sprite->getSpriteTag();
    bool flat = sprite->isFlat();
    // Free the old box under the current rotation, record the new one under the new.
    if (DecorationSprite* support = isFloorFurniture(sprite) ? supportUnder(oldBox, sprite) : nullptr) {
        support->clearSurfaceTag(tag);
        support->removeTopSprite(sprite);
    } else {
        MapZone zone = getMapZoneForTileRect(oldBox, kind, oldRotation);
        engine::Rect r;
        if (zone != MapZoneNone && matRectOf(oldBox, zone, r)) clearTagCells(r, tag, flat);
    }
    sprite->rotateTo(rotation);
    MapZone zone = getMapZoneForTileRect(newBox, kind, rotation);
    if (DecorationSprite* support = isFloorFurniture(sprite) ? supportUnder(newBox, sprite) : nullptr) {
        support->moveObjectOnMap(sprite, newBox, oldBox);
        support->addTopSprite(sprite);
    } else {
        engine::Rect r;
        if (zone != MapZoneNone && matRectOf(newBox, zone, r)) setMapMatTag(r, zone, tag, flat);
    }
    placeOnScreen(sprite, true);
    resortSprites(defaultSortBase());
}

// Takes the sprite out and resettles what stood on it. The result tells whether its cells were
// found where its box says; the sprite is removed even when that is false. Only a child of the
// objects layer is accepted.
bool IsometricScene::removeSprite(DecorationSprite* sprite)
{
    if (!sprite || sprite->getParent() != objectsLayer_.get()) return false;
    // This reference keeps the sprite alive past removeChild and through the work on its top
    // items.
    engine::RefPtr<DecorationSprite> keep = sprite;
    int tag = sprite->getSpriteTag();
    releaseTag(tag);
    bool cleared = false;
    ZOrderSort::Rect box = sprite->getObjectTileRect3D();
    int kind = sprite->getDecoPosition();
    bool flat = sprite->isFlat();
    if (DecorationSprite* support = isFloorFurniture(sprite) ? supportUnder(box, sprite) : nullptr) {
        support->clearSurfaceTag(tag);
        support->removeTopSprite(sprite);
        cleared = true;
    } else {
        MapZone zone = getMapZoneForTileRect(box, kind, sprite->getRotation());
        engine::Rect r;
        if (zone != MapZoneNone && matRectOf(box, zone, r) && cellsHoldTagOrFree(r, tag, flat)) cleared = true;
    }
    // Whatever the box says, no cell may keep the tag of a sprite that is gone.
    clearTagEverywhere(sprite);

    // What stood on it comes down to the floor where it stood, else where its drag started;
    // one that fits at neither goes with its support rather than stand on cells it does not hold.
    auto tops = sprite->getTopSprites();
    // The tops are detached in a loop of their own, over a copy of the list, so removal does not
    // disturb the iteration.
    for (const auto& top : tops) sprite->removeTopSprite(top.get());
    for (const auto& top : tops) {
        bool placed = false;
        for (ZOrderSort::Rect b : {top->getObjectTileRect3D(), top->getTouchStartTileRect()}) {
            // At height 0 canMoveSprite tests the floor cells instead of looking for a support.
            // The removed sprite's cells are already clear, so a lamp from a table at (3, 4) can
            // land at (3, 4, 0). Each landing is recorded before the next top is tried, so two
            // tops cannot take the same cells.
            b.z = 0;
            b.xw = top->getObjectTileRect().size.width;
            b.yl = top->getObjectTileRect().size.height;
            engine::Rect r;
            MapZone zone = getMapZoneForTileRect(b, top->getDecoPosition(), top->getRotation());
            if (zone == MapZoneNone || !matRectOf(b, zone, r) || !canMoveSprite(top.get(), b, b)) continue;
            setMapMatTag(r, zone, top->getSpriteTag(), top->isFlat());
            top->setObjectTileOrigin({b.x, b.y}, 0);
            placeOnScreen(top.get(), false);
            top->setOpacity(255, false);
            placed = true;
            break;
        }
        if (!placed) {
            engine::log("IsometricScene::removeSprite: decoration %d has no room on the floor, removed with its support",
                        top->getDecorationId());
            releaseTag(top->getSpriteTag());
            objectsLayer_->removeChild(top.get(), true);
        }
    }
    objectsLayer_->removeChild(sprite, true);
    if (!loading_) resortSprites(defaultSortBase());
    return cleared;
}

// Sorts the cells of a box into fitting and blocked ones by the same cell rule as canMoveSprite,
// but goes through the whole box instead of stopping at the first blocked cell. Points are
// appended, so callers clear the lists if they want a fresh result. A raised box without a support
// adds nothing.
void IsometricScene::spliteTileRect(DecorationSprite* sprite, const ZOrderSort::Rect& box,
                                    std::vector<ZOrderSort::Point3D>& outValid,
                                    std::vector<ZOrderSort::Point3D>& outInvalid)
{
    if (!sprite) return;
    int kind = sprite->getDecoPosition();
    if (kind == DecorationItem::DecoPositionFloor && isRaised(box)) {
        if (DecorationSprite* support = supportUnder(box, sprite)) {
            support->spliteTileRect(sprite, box, outValid, outInvalid);
        }
        return;
    }
    MapZone zone = getMapZoneForTileRect(box, kind, sprite->getRotation());
    engine::Rect r;
    if (zone == MapZoneNone || !matRectOf(box, zone, r)) return;
    int tag = sprite->getSpriteTag();
    int mx = int(r.origin.x), my = int(r.origin.y);
    for (int row = my; row < my + int(r.size.height); ++row) {
        for (int col = mx; col < mx + int(r.size.width); ++col) {
            // The bounds test must stay first: it stops the direct grid read from going outside
            // the matrix.
            bool valid = isInsideGrid(col, row) && getMapZoneForMatXY({float(col), float(row)}) == zone &&
                         compatible(flatGrid_.at<int>(row, col), tag) &&
                         compatible(getMapMatTag({float(col), float(row)}, false), tag);
            ZOrderSort::Point3D p;
            if (zone == MapZoneFloor) p = {float(col), float(row), box.z};
            else if (zone == MapZoneWallLeft) p = {box.x, box.y + float(row - my), box.z + float(col - mx)};
            else p = {box.x + float(col - mx), box.y, box.z + float(row - my)};
            (valid ? outValid : outInvalid).push_back(p);
        }
    }
}
