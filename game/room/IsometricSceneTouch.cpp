// The room scene as its sprites' delegate: drags turned into tile moves, the rest forwarded.
#include "game/room/IsometricScene.h"

#include "game/room/TileMapUtility.h"

#include <cmath>

namespace {
// Drawing order of the sprite being dragged (and what it carries): above all furniture.
constexpr int kDraggedOrder = -1;
// How far (wall units) past the corner a wall item must be dragged to change walls.
constexpr float kWallSwitch = 0.1f;
} // namespace

// Any mode other than 0 makes the three move handlers return at once, leaving only clicks to be
// forwarded. The loop reaches the sprites that are in the objects layer at the time of the call.
void IsometricScene::enableTouchDecorationSprite(DecorationSpriteDelegate* delegate, int mode)
{
    touchMode_ = mode;
    spriteDelegate_ = delegate;
    touchEnabled_ = true;
    for (DecorationSprite* sprite : getObjectSprites()) sprite->enableSingleTouch(this, mode);
}

void IsometricScene::disableTouchDecorationSprite()
{
    spriteDelegate_ = nullptr;
    touchEnabled_ = false;
    for (DecorationSprite* sprite : getObjectSprites()) sprite->disableSingleTouch();
}

void IsometricScene::onDecorationSpriteClicked(DecorationSprite* sprite, const engine::Vec2& point)
{
    if (spriteDelegate_) spriteDelegate_->onDecorationSpriteClicked(sprite, point);
}

void IsometricScene::onDecorationSpriteMoveBegin(DecorationSprite* sprite, const engine::Vec2& point)
{
    if (touchMode_ != 0 || !sprite) return;
    if (spriteDelegate_) spriteDelegate_->onDecorationSpriteMoveBegin(sprite, point);
    sprite->setOpacity(160, true);
    if (sprite->getParent()) sprite->getParent()->reorderChild(sprite, kDraggedOrder);
    // Whatever it carries stays drawn above it, and remembers where it was.
    for (const auto& top : sprite->getTopSprites()) {
        top->setTouchStartTileRect(top->getObjectTileRect3D());
        if (top->getParent()) top->getParent()->reorderChild(top.get(), kDraggedOrder);
    }
}

void IsometricScene::dragStep(DecorationSprite* sprite)
{
    engine::Vec2 offset = TileMapUtility::ScreenXYOffset2TileXYOffset(sprite->getTouchTotalOffset(), tileSize_);
    ZOrderSort::Rect start = sprite->getTouchStartTileRect();
    // Each step starts from the rectangle at touch start plus the total offset, so rounding does
    // not add up over a drag. A raised object is stored shifted by its height on both axes; taking
    // start.z off gives its place on the floor. A start of (6, 4) at z 2 with offset (1.3, -0.2)
    // gives (5.3, 1.8).
    engine::Vec2 candidate{start.x - start.z + offset.x, start.y - start.z + offset.y};
    int kind = sprite->getDecoPosition();
    if (kind == DecorationItem::DecoPositionFloor) {
        float z = 0;
        // Only an upright sprite that carries nothing may land on another; the rest stay at z 0.
        if (sprite->getTopSprites().empty() && !sprite->isFlat()) {
            engine::Rect footprint = sprite->getObjectTileRect();
            ZOrderSort::Rect atFloor{candidate.x, candidate.y, 0, footprint.size.width, footprint.size.height,
                                     sprite->getObjectZHeight()};
            for (DecorationSprite* other : getObjectSprites()) {
                if (other == sprite || other->isFlat() || !other->canPlaceObjectOnTop(atFloor)) continue;
                float h = other->getObjectZHeight();
                // Puts back the shift for the new height: (5.3, 1.8) on a support 3 high becomes
                // (8.3, 4.8) and is rounded to (8, 5) at z 3. The first support in child order
                // that accepts the sprite wins.
                candidate = candidate + engine::Vec2{h, h};
                z = h;
                break;
            }
        }
        sprite->setObjectTileOrigin({std::round(candidate.x), std::round(candidate.y)}, z);
        placeOnScreen(sprite, true);
    } else if (kind == DecorationItem::DecoPositionWall) {
        engine::Vec2 origin{std::round(candidate.x), std::round(candidate.y)};
        sprite->setObjectTileOrigin(origin);
        // The wall is judged from where the drag began, not from the sprite's present rotation, so
        // repeated steps do not flip it back and forth.
        MapZone startZone = getMapZoneForTileRect(start, kind, sprite->getTouchStartRotation());
        engine::Vec2 wall;
        if (TileMapUtility::TileXY2WallXY(wall, startZone, origin)) {
            MapZone side = startZone;
            if (wall.x < -kWallSwitch) side = startZone == MapZoneWallLeft ? MapZoneWallRight : MapZoneWallLeft;
            // Between the two limits the rotation is left alone, which keeps the sprite steady
            // near the corner. Starting on the left wall, -0.5 turns it to Rotation90, 0.05
            // changes nothing and 0.3 gives Rotation0.
            if (wall.x < -kWallSwitch || wall.x > kWallSwitch) {
                sprite->rotateTo(side == MapZoneWallLeft ? Rotation0 : Rotation90);
            }
        }
        placeOnScreen(sprite, true);
    }
}

void IsometricScene::onDecorationSpriteMoving(DecorationSprite* sprite, const engine::Vec2& previousPoint,
                                              const engine::Vec2& point)
{
    if (touchMode_ != 0 || !sprite) return;
    // The sprite is moved before the delegate is told, so the delegate sees the new tile position.
    dragStep(sprite);
    if (spriteDelegate_) spriteDelegate_->onDecorationSpriteMoving(sprite, previousPoint, point);
}

void IsometricScene::onDecorationSpriteMoveEnd(DecorationSprite* sprite, const engine::Vec2& point)
{
    if (touchMode_ != 0 || !sprite) return;
    // Repeats the step with the final offset, so the end position does not depend on a last move
    // event having arrived.
    dragStep(sprite);
    if (spriteDelegate_) spriteDelegate_->onDecorationSpriteMoveEnd(sprite, point);
}
