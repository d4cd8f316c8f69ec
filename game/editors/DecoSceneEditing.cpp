// The decoration editor in the room: adding, selecting, dragging, the cell overlays, the ring,
// and finishing a selection.
#include "game/editors/DecoScene.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/base/MainThread.h"
#include "engine/ui/Button.h"
#include "game/app/Toast.h"
#include "game/avatar/CharacterManager.h"
#include "game/editors/CircleMenu.h"
#include "game/room/ColorTileSprite.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationManager.h"
#include "game/room/TileMapUtility.h"

#include <cmath>

namespace {

// Far smaller than one cell, so boxes a cell apart always count as different.
constexpr float kBoxEpsilon = 1.1920929e-7f;
constexpr float kTileWidth = 80;
constexpr float kTileHeight = 40;
constexpr const char* kCellSound = "fx_cell.mp3";

// Compares position and size, so a turn that swaps the sides counts as a change even if the corner
// stays put.
bool boxesDiffer(const ZOrderSort::Rect& a, const ZOrderSort::Rect& b)
{
    const float da[] = {a.x, a.y, a.z, a.xw, a.yl, a.zh};
    const float db[] = {b.x, b.y, b.z, b.xw, b.yl, b.zh};
    for (int i = 0; i < 6; ++i)
        if (std::fabs(da[i] - db[i]) >= kBoxEpsilon) return true;
    return false;
}

// An overlay numbers its cells from its own corner: room cell (7, 5, 0) in a box at (6, 4, 0)
// becomes (1, 1, 0).
ZOrderSort::Point3D relative(const ZOrderSort::Point3D& cell, const ZOrderSort::Rect& box)
{
    return {cell.x - box.x, cell.y - box.y, cell.z - box.z};
}

} // namespace

// Suits are refused here because they go through the preview. A material that is not a
// DecorationItem becomes null in the cast and is refused by the next method.
bool DecoScene::addMaterialToRoom(MaterialBase* material)
{
    if (!material || material->isSuit()) return false;
    return addDecorationItemToRoom(dynamic_cast<DecorationItem*>(material));
}

// Runs the space checks first, then creates the room item and places it by kind: a covering
// replaces the old one, while a floor or wall piece becomes a selected sprite for the user to
// position. The item is recorded last, so a false return means nothing new was recorded, although
// the previous selection has been settled by then.
bool DecoScene::addDecorationItemToRoom(DecorationItem* record)
{
    IsometricScene* room = getIsometricScene();
    RoomTileMap* map = getTiledMap();
    ScrollLayer* layer = getScrollLayer();
    if (!record || !room || !layer || !map) return false;
    // The previous selection goes back or is recorded first: the new sprite replaces it.
    finishSelection();
    DecorationManager* manager = DecorationManager::getInstance();
    const int kind = record->getTypeId();
    const auto& size = record->getTileSize3D();
    if (kind == DecorationItem::DecoPositionFloor && record->hasHeight() && size.zh > 0) {
        const int footprint = int(size.xw * size.yl);
        // A piece has to leave more than one cell free: a 2 x 3 piece covers 6, so 7 empty cells
        // are refused and 8 are enough. Pieces without height skip this test.
        if (footprint + 1 >= room->getEmptyTileCount()) {
            Toast::displayToast(kTextNoSpace, this, 1);
            return false;
        }
    }
    // A room too large for one save request could never be saved again.
    if (!CharacterManager::getInstance()->getVisitorMode() &&
        int(manager->getRoomItems().size()) + 1 > maxSavableItems()) {
        Toast::displayToast(kTextNoSpace, this, 1);
        return false;
    }
    const int id = record->getId();
    // The decoration id and this item index together identify one copy in the room;
    // finishSelection and the ring's delete button look the record up by that pair.
    engine::RefPtr<RoomDecorationItem> item(
        RoomDecorationItem::create(id, manager->getValidItemID(id), Rotation0, {0, 0, 0}));
    if (!item->getShopItem()) return false;
    // A summary-only record fails all three branches and ends in the final return false.
    if (!record->isSummaryOnly() && kind == DecorationItem::DecoPositionFloorCovering) {
        // The old covering is fetched before loading and cleared only once the new one has loaded,
        // so a failed load keeps the old record. Clearing also comes before addItemToRoom, so it
        // cannot hit the new record.
        RoomDecorationItem* old = manager->getRoomItemForFloor();
        if (!room->loadRoomFloor(map, item.get(), false)) return false;
        if (old) manager->clearFloorFromRoom();
    } else if (!record->isSummaryOnly() && kind == DecorationItem::DecoPositionWallCovering) {
        RoomDecorationItem* old = manager->getRoomItemForWall();
        if (!room->loadRoomWall(map, item.get(), false)) return false;
        if (old) manager->clearWallFromRoom();
    } else if (!record->isSummaryOnly() &&
               (kind == DecorationItem::DecoPositionFloor || kind == DecorationItem::DecoPositionWall)) {
        // The centre of the screen, in the room scene's own space (it sits higher in the
        // editor's raised layout than the scroll layer's point says).
        const engine::Vec2 centre = layer->getCenterPoint() - room->getPosition();
        const engine::Vec2 tile = TileMapUtility::ScreenXY2TileXY(centre, getTileSize(), getMapSize(),
                                                                  room->getMapPosition(), true);
        // The side of the map's diagonal decides which way a wall piece faces at first: tile (9,
        // 4) gives Rotation90, tile (4, 9) gives Rotation0.
        if (kind == DecorationItem::DecoPositionWall) item->setRotation(tile.x >= tile.y ? Rotation90 : Rotation0);
        DecorationSprite* sprite = DecorationSprite::create(item.get(), getTileSize(), getMapSize());
        if (!sprite) return false;
        sprite->setObjectTileOrigin(tile);
        room->addChildToObjectsLayer(sprite);
        // Can be set directly because finishSelection above has already settled any earlier
        // selection.
        selected_ = sprite;
        sprite->enableSingleTouch(room, SingleTouchMode(0));
        sprite->setPosition(getTileSize(), getMapSize(), room->getMapPosition(), true);
        // One step above the colour overlays, which are added at -3 and -2.
        sprite->setLocalZOrder(-1);
        sprite->moveOffset(engine::Vec2::ZERO);
    } else {
        return false;
    }
    // A floor or wall piece is recorded here before it has a confirmed place. That is why
    // finishSelection must remove the record along with the sprite when no valid place is found.
    manager->addItemToRoom(item.get());
    syncRoomScene();
    // The panel is hidden on the next frame, once the current call has returned.
    nextFrame([this] { showPanel(false); });
    return true;
}

// Registers this scene with the room for sprite touches, which arrive in the onDecorationSprite
// methods below. Overlays left from earlier editing start without colours.
void DecoScene::beginDecorateRoom()
{
    editing_ = true;
    showFloorGrid();
    if (originOverlay_) originOverlay_->setAllColorTileStatus(ColorTileStatus(0));
    if (currentOverlay_) currentOverlay_->setAllColorTileStatus(ColorTileStatus(0));
    if (IsometricScene* room = getIsometricScene()) room->enableTouchDecorationSprite(this, 0);
}

// Undoes beginDecorateRoom and has the room write itself to the model. It does not settle
// selected_; that is the job of finishSelection.
void DecoScene::exitDecorateRoom()
{
    editing_ = false;
    hideFloorGrid();
    if (originOverlay_) originOverlay_->setAllColorTileStatus(ColorTileStatus(0));
    if (currentOverlay_) currentOverlay_->setAllColorTileStatus(ColorTileStatus(0));
    hideCircleMenu();
    if (IsometricScene* room = getIsometricScene()) {
        room->disableTouchDecorationSprite();
        room->updateToModel();
    }
}

void DecoScene::showFloorGrid()
{
    if (IsometricScene* room = getIsometricScene()) room->setFloorGridVisible(true, 127);
}

void DecoScene::hideFloorGrid()
{
    if (IsometricScene* room = getIsometricScene()) room->setFloorGridVisible(false, 255);
}

void DecoScene::showWallGrid()
{
    if (IsometricScene* room = getIsometricScene()) room->setWallGridVisible(true, 127);
}

void DecoScene::hideWallGrid()
{
    if (IsometricScene* room = getIsometricScene()) room->setWallGridVisible(false, 255);
}

// Shows one grid at a time, the one for the surface the piece belongs to. Every kind other than
// wall gets the floor grid.
void DecoScene::showGridsByKind(int decoPosition)
{
    if (decoPosition == DecorationItem::DecoPositionWall) {
        hideFloorGrid();
        showWallGrid();
    } else {
        showFloorGrid();
        hideWallGrid();
    }
}

// Resets the colours but keeps the overlay sprites, so placeOverlay can use them again.
void DecoScene::clearColorTile()
{
    if (originOverlay_) originOverlay_->setAllColorTileStatus(ColorTileStatus(0));
    if (currentOverlay_) currentOverlay_->setAllColorTileStatus(ColorTileStatus(0));
}

void DecoScene::spliteTileRect(DecorationSprite* sprite, const ZOrderSort::Rect& box,
                               std::vector<ZOrderSort::Point3D>& outValid, std::vector<ZOrderSort::Point3D>& outInvalid)
{
    if (IsometricScene* room = getIsometricScene()) room->spliteTileRect(sprite, box, outValid, outInvalid);
}

// Reuses the overlay while the zone stays the same and replaces it otherwise, since the zone is
// fixed when the sprite is created. The caller must have checked that there is a room. If creation
// fails the overlay is left null, which the caller has to test.
void DecoScene::placeOverlay(engine::RefPtr<ColorTileSprite>& overlay, const ZOrderSort::Rect& box, MapZone zone,
                             int localZOrder)
{
    IsometricScene* room = getIsometricScene();
    const ZOrderSort::Size size{box.xw, box.yl, box.zh};
    if (overlay && overlay->getMapZone() == zone) {
        overlay->setSpriteSize(size);
    } else {
        if (overlay) overlay->removeFromParent();
        overlay = engine::RefPtr<ColorTileSprite>(ColorTileSprite::create(size, getTileSize(), zone));
        if (!overlay) return;
        room->getObjectsLayer()->addChild(overlay.get(), localZOrder);
    }
    // On a wall the box's depth is set to zero, so the screen bounds cover the wall face alone: a
    // left wall box with xw 1 and yl 2 is measured as 0 x 2.
    ZOrderSort::Rect flat = box;
    if (zone == MapZoneWallLeft) flat.xw = 0;
    if (zone == MapZoneWallRight) flat.yl = 0;
    const engine::Rect bounds = TileMapUtility::TileRect2ScreenBoundRect(flat, getTileSize(), getMapSize());
    overlay->setPosition(bounds.origin + room->getMapPosition());
}

// Colours two boxes: where the touch began and where the piece is now, each split into valid and
// invalid cells. If either box lies in no zone, it returns before touching the overlays.
void DecoScene::displayColorInfoForSprite(DecorationSprite* sprite, const ZOrderSort::Rect& current,
                                          const ZOrderSort::Rect& start)
{
    IsometricScene* room = getIsometricScene();
    if (!room || !sprite) return;
    const int kind = sprite->getDecoPosition();
    if (kind != DecorationItem::DecoPositionFloor && kind != DecorationItem::DecoPositionWall) return;
    const MapZone zs = room->getMapZoneForTileRect(start, kind, sprite->getTouchStartRotation());
    if (zs == MapZoneNone) return;
    // A piece that began on the floor stays in the floor zone. A wall piece is looked up again
    // with its present rotation, because it may have moved to the other wall.
    const MapZone zc = zs == MapZoneFloor ? MapZoneFloor : room->getMapZoneForTileRect(current, kind, sprite->getRotation());
    if (zc == MapZoneNone) return;
    // The current box goes one level above the start box, so its colours win where the two
    // overlap.
    placeOverlay(originOverlay_, start, zs, -3);
    placeOverlay(currentOverlay_, current, zc, -2);
    if (!originOverlay_ || !currentOverlay_) return;
    std::vector<ZOrderSort::Point3D> valid, invalid;
    spliteTileRect(sprite, start, valid, invalid);
    for (const auto& cell : valid) originOverlay_->setColorTileStatus(relative(cell, start), ColorTileOrigin);
    for (const auto& cell : invalid) originOverlay_->setColorTileStatus(relative(cell, start), ColorTileWrong);
    // The lists are used twice. Left uncleared, the start box's cells would be taken relative to
    // the current box and colour the wrong places.
    valid.clear();
    invalid.clear();
    spliteTileRect(sprite, current, valid, invalid);
    for (const auto& cell : valid) currentOverlay_->setColorTileStatus(relative(cell, current), ColorTileCurrent);
    for (const auto& cell : invalid) currentOverlay_->setColorTileStatus(relative(cell, current), ColorTileWrong);
}

// Works out the piece's size on screen from its box: 2 x 1 cells with height 1 give a width of 3 *
// 80 / 2 = 120 and a height of 3 * 40 / 2 + 40 = 100.
void DecoScene::showCircleMenuAt(DecorationSprite* sprite)
{
    if (!sprite) return;
    const ZOrderSort::Rect box = sprite->getObjectTileRect3D(sprite->getRotation());
    const engine::Size size{(box.xw + box.yl) * kTileWidth * 0.5f,
                            (box.xw + box.yl) * kTileHeight * 0.5f + box.zh * kTileHeight};
    showCircleMenu(decideCircleMenuPosition(sprite->getPosition(), size), CircleMenu::decideCircleMenuSize(size),
                   sprite->getDecoPosition());
}

// Takes the position as the lower left corner and moves to the middle: a 120 x 100 piece puts the
// ring 60 to the right and 50 up.
engine::Vec2 DecoScene::decideCircleMenuPosition(const engine::Vec2& position, const engine::Size& size) const
{
    return position + engine::Vec2{size.width / 2, size.height / 2};
}

// The ring is created on first use and afterwards only hidden, so size, position and the rotate
// button are set again on every call. Wall pieces get the rotate button switched off.
void DecoScene::showCircleMenu(const engine::Vec2& position, CircleMenuSize size, int decoPosition)
{
    IsometricScene* room = getIsometricScene();
    if (!room) return;
    if (!circleMenu_) {
        circleMenu_ = CircleMenu::create();
        if (!circleMenu_) return;
        circleMenu_->setAnchorPoint({0.5f, 0.5f});
        circleMenu_->setDelegate(this);
        room->addChildToForegroundLayer(circleMenu_, 1);
    }
    circleMenu_->setMenuSize(size);
    circleMenu_->setPosition(position);
    circleMenu_->setVisible(true);
    circleMenu_->setMenuButtonStatus(CircleMenuButtonRotate, decoPosition != DecorationItem::DecoPositionWall);
}

void DecoScene::hideCircleMenu()
{
    if (circleMenu_) circleMenu_->setVisible(false);
}

// Touching another piece settles the old selection first, since the members that follow describe a
// single piece.
void DecoScene::onDecorationSpriteMoveBegin(DecorationSprite* sprite, const engine::Vec2& point)
{
    if (!sprite) return;
    if (sprite != selected_.get()) {
        finishSelection();
        showGridsByKind(sprite->getDecoPosition());
    }
    // Set to the present box before the first refresh, so picking a piece up makes no cell sound.
    lastBox_ = sprite->getObjectTileRect3D(sprite->getRotation());
    selected_ = sprite;
    onDecorationSpriteMoving(sprite, point, point);
}

// The common refresh for a start, a step or the end of a drag, and for a turn with the ring. The
// points are ignored; everything is read from the sprite, so it must be moved or turned before
// this call.
void DecoScene::onDecorationSpriteMoving(DecorationSprite* sprite, const engine::Vec2&, const engine::Vec2&)
{
    if (!getTiledMap() || !getIsometricScene() || !sprite) return;
    selected_ = sprite;
    const ZOrderSort::Rect start = sprite->getTouchStartTileRect();
    const ZOrderSort::Rect current = sprite->getObjectTileRect3D(sprite->getRotation());
    displayColorInfoForSprite(sprite, current, start);
    showCircleMenuAt(sprite);
    showGridsByKind(sprite->getDecoPosition());
    // Movement within the same cell is silent; the sound plays when the box differs from the one
    // at the last refresh.
    if (boxesDiffer(current, lastBox_)) {
        // Straight to the sound player: the cell tick plays even with effects switched off.
        engine::AudioPlayer::getInstance()->playEffect(kCellSound, false, 1.0f, 0.0f, 1.0f);
    }
    lastBox_ = current;
}

void DecoScene::onDecorationSpriteMoveEnd(DecorationSprite* sprite, const engine::Vec2& point)
{
    onDecorationSpriteMoving(sprite, point, point);
}

// Tapping another piece settles the selection but does not select that piece; this happens in
// onDecorationSpriteMoveBegin. Tapping the selected piece changes nothing.
void DecoScene::onDecorationSpriteClicked(DecorationSprite* sprite, const engine::Vec2&)
{
    if (sprite != selected_.get()) finishSelection();
}

void DecoScene::scrollLayerClicked(const engine::Vec2&, const engine::Vec2&)
{
    finishSelection();
}

// Settles the selection in one of three ways: record it where it is, return it to where the touch
// began, or drop it. It may be called at any time; with nothing selected it just hides the ring
// and the grids, so callers need no check of their own.
void DecoScene::finishSelection()
{
    hideCircleMenu();
    hideFloorGrid();
    hideWallGrid();
    // This reference keeps the sprite alive after selected_ is cleared and it has left its parent.
    engine::RefPtr<DecorationSprite> sprite = selected_;
    if (sprite) clearColorTile();
    if (!sprite) return;
    // Cleared before the room is changed, so a nested call finds nothing left to settle.
    selected_ = nullptr;
    IsometricScene* room = getIsometricScene();
    if (!room || sprite->getParent() == nullptr) return;
    const ZOrderSort::Rect start = sprite->getTouchStartTileRect();
    const ZOrderSort::Rect current = sprite->getObjectTileRect3D(sprite->getRotation());
    // Pieces standing on this one are written to the model too, so their records stay in step with
    // it.
    auto record = [&] {
        sprite->resetMoveStatus();
        sprite->updateToModel();
        for (const auto& top : sprite->getTopSprites()) top->updateToModel();
    };
    if (room->moveSprite(sprite.get(), current, start)) {
        record();
    } else {
        // Turned back to where the touch began and recorded there, so what is shown is always
        // in the grids; only a decoration without any valid place (a new one) is dropped.
        const DecorationRotation rotation = sprite->getRotation();
        // The start box belongs to the rotation at touch start, so the piece is turned back before
        // that box is tested. A 2 x 1 piece turned to 1 x 2 would otherwise be tested with the
        // wrong shape.
        sprite->rotateTo(sprite->getTouchStartRotation());
        if (room->isValidForSprite(sprite.get(), start) && room->moveSprite(sprite.get(), start, start)) {
            sprite->setPosition(getTileSize(), getMapSize(), room->getMapPosition(), true);
            record();
        } else {
            // Restores the rotation the piece had on entry before it is taken out of the room.
            sprite->rotateTo(rotation);
            DecorationManager* manager = DecorationManager::getInstance();
            if (RoomDecorationItem* item = manager->getRoomItemByID(sprite->getDecorationId(), sprite->getItemIndex())) {
                manager->clearItemFromRoom(item);
            }
            room->removeSprite(sprite.get());
            sprite->removeFromParent();
            syncRoomScene();
        }
    }
    room->resortSprites(room->defaultSortBase());
}

// Turning keeps the piece selected and its new place unrecorded until finishSelection; confirming
// and deleting end the selection. The move button does nothing on a click, as its drags arrive
// through onCircleMenuNeedMove.
void DecoScene::onCircleMenuClicked(CircleMenu*, CircleMenuButtonIndex index)
{
    DecorationSprite* sprite = selected_.get();
    if (!sprite) return;
    IsometricScene* room = getIsometricScene();
    switch (index) {
    case CircleMenuButtonRotate: {
        if (!room) return;
        const int kind = sprite->getDecoPosition();
        const ZOrderSort::Rect box = sprite->getObjectTileRect3D(sprite->getRotation());
        if (room->getMapZoneForTileRect(box, kind, sprite->getRotation()) != MapZoneFloor ||
            kind != DecorationItem::DecoPositionFloor)
            return;
        const DecorationRotation next = sprite->nextValidRotation();
        // -1 means there is no valid rotation. That and an unchanged rotation both leave the piece
        // and its colours as they are.
        if (int(next) == -1 || next == sprite->getRotation()) return;
        sprite->rotateTo(next);
        sprite->setPosition(getTileSize(), getMapSize(), room->getMapPosition(), true);
        onDecorationSpriteMoving(sprite, engine::Vec2::ZERO, engine::Vec2::ZERO);
        return;
    }
    case CircleMenuButtonConfirm:
        finishSelection();
        return;
    case CircleMenuButtonDelete: {
        if (!room) return;
        // The sprite is a plain pointer taken from selected_, so it needs its own reference while
        // it is removed and selected_ is cleared.
        engine::RefPtr<DecorationSprite> keep(sprite);
        DecorationManager* manager = DecorationManager::getInstance();
        if (RoomDecorationItem* item = manager->getRoomItemByID(sprite->getDecorationId(), sprite->getItemIndex())) {
            manager->clearItemFromRoom(item);
        }
        clearColorTile();
        room->removeSprite(sprite);
        selected_ = nullptr;
        hideCircleMenu();
        // The grids belong to a selection, and none is left.
        hideFloorGrid();
        hideWallGrid();
        syncRoomScene();
        return;
    }
    case CircleMenuButtonMove:
        return;
    }
}

// Both points are converted to the sprite's space and subtracted, so its origin cancels out and
// only the distance remains: (10, 5) to (14, 8) moves the piece by (4, 3).
void DecoScene::onCircleMenuNeedMove(CircleMenu*, CircleMenuButtonIndex, const engine::Vec2& from, const engine::Vec2& to)
{
    DecorationSprite* sprite = selected_.get();
    if (!sprite) return;
    const engine::Vec2 a = sprite->convertToNodeSpace(from);
    const engine::Vec2 b = sprite->convertToNodeSpace(to);
    sprite->moveOffset(b - a);
}
