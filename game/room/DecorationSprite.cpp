// One placed decoration on screen.
#include "game/room/DecorationSprite.h"

#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/sprite/Sprite.h"
#include "game/room/DecorationManager.h"
#include "game/room/DecorationSpriteDelegate.h"
#include "game/room/TileMapUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Draws a decoration as one image node per layer, keeps its tile box in step with the room model,
// and turns touches into delegate calls. A decoration that accepts items on top also has a grid,
// surface_, holding the tag of the sprite on each cell, with 0 for a free one. The grid stays in
// the unrotated orientation, so tile positions are converted before it is read or written. The
// sprites standing on top are also kept in topSprites_, which moves and turns carry along; list
// and grid are filled by separate calls. initWithModel has to succeed before the rest is used.
constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
// How far (tiles) a dragged item may hang over a support's edge and still be lifted onto it.
constexpr float kTopMargin = 0.4f;

// Crossing test; points on the boundary may fall either way.
bool insidePolygon(const std::vector<engine::Vec2>& polygon, const engine::Vec2& p)
{
    // Each edge crossed to the right of the point flips the result. For the square (0,0), (2,0),
    // (2,2), (0,2) and the point (1,1), only the edge at x = 2 flips it, so the point is inside.
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const auto& a = polygon[i];
        const auto& b = polygon[j];
        // The first half holds only when the edge's ends lie on different sides of p.y, so the
        // division never meets b.y equal to a.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

} // namespace

DecorationSprite* DecorationSprite::create(RoomDecorationItem* item, const engine::Size& tileSize,
                                           const engine::Size& mapSize)
{
    return engine::createAutoreleased<DecorationSprite>(item, tileSize, mapSize);
}

// The recognizer was created with pointers to this sprite, so its touch event is removed before
// the sprite is gone.
DecorationSprite::~DecorationSprite()
{
    if (recognizer_) recognizer_->removeTouchEvent();
}

bool DecorationSprite::initWithModel(RoomDecorationItem* item, const engine::Size& tileSize,
                                     const engine::Size& mapSize)
{
    if (!item || tileSize.width <= 0 || tileSize.height <= 0 || mapSize.width <= 0 || mapSize.height <= 0) {
        return false;
    }
    DecorationItem* record = item->getShopItem();
    if (!record || !engine::Layer::init()) return false;
    tileSize_ = tileSize;
    mapSize_ = mapSize;
    model_ = item;
    decorationId_ = item->getId();
    itemIndex_ = item->getItemIndex();

    const auto& size = record->getTileSize3D();
    const auto& position = item->getPosition();
    // The record's size describes the unrotated box, so the box is set at Rotation0 and turned
    // afterwards. The base class is called directly because this class's rotateTo returns at once
    // while there are no image nodes.
    IsometricObject3D::rotateTo(Rotation0);
    setObjectTileRect({position.x, position.y, size.xw, size.yl}, position.z, size.zh);
    // A rotation without a valid angle falls back to Rotation0 here; the model itself is not
    // changed.
    DecorationRotation rotation = rotationAngle(item->getRotation()) < 0 ? Rotation0 : item->getRotation();
    IsometricObject3D::rotateTo(rotation);
    touchStartRotation_ = rotation;
    touchStartBox_ = getObjectTileRect3D();

    if (record->isPlaceOnTop() && size.xw > 0 && size.yl > 0) {
        acceptsTop_ = true;
        // Rows follow yl and columns follow xw of the unrotated size: a decoration 3 wide and 2
        // long gets 2 rows of 3 cells. Later turns do not reshape the grid.
        surface_ = cv::Mat::zeros(int(size.yl), int(size.xw), CV_32SC1);
    }

    // The images may come from another orientation than the logical one: first the rotation
    // itself, then its opposite, then a quarter turn. getRotation() still reports the logical
    // rotation, which the box and the grid depend on.
    DecorationRotation shown = rotation;
    if (!record->canRotateTo(shown)) shown = rotationTurnedBy(rotation, 180);
    if (!record->canRotateTo(shown)) shown = rotationTurnedBy(rotation, 90);
    if (!record->canRotateTo(shown)) return false;
    return showImagesOf(shown);
}

bool DecorationSprite::showImagesOf(DecorationRotation rotation)
{
    DecorationItem* record = getShopItem();
    if (!record) return false;
    // Hiding every node first keeps a layer that the new orientation lacks from staying on screen.
    for (auto& [index, node] : imageNodes_) node->setVisible(false);
    for (DecorationLayerItem* layer : record->getLayerItems(rotation)) {
        int index = layer->getIndex();
        std::string file = record->getImageFile(rotation, index);
        engine::Sprite* node = getImageNode(index);
        if (node) {
            // An existing node is kept and only its texture is swapped, so a bubble or activity
            // attached to it survives the turn. The temporary sprite serves just to load the file.
            engine::RefPtr<engine::Sprite> probe = engine::Sprite::create(file);
            if (!probe) return false;
            node->setTexture(probe->getTexture());
        } else {
            // The room logs the item that cannot be built, with its position.
            node = engine::Sprite::create(file);
            if (!node) return false;
            node->setAnchorPoint({0, 0});
            addChild(node, index, index);
            imageNodes_[index] = node;
        }
        node->setFlippedX(layer->getFlipX());
        node->setPosition(layer->getOffset());
        node->setVisible(true);
    }
    // Set only after every layer has loaded. On an earlier false return this field keeps its old
    // value, although some nodes may already be hidden or changed.
    shownRotation_ = rotation;
    // Layer 0 gives the content size that the plain hit test and the bubble position are based on;
    // without it the first stored node does.
    if (engine::Sprite* first = getImageNode(0)) {
        setContentSize(first->getContentSize());
    } else if (!imageNodes_.empty()) {
        setContentSize(imageNodes_.begin()->second->getContentSize());
    }
    return true;
}

engine::Sprite* DecorationSprite::getImageNode(int layerIndex) const
{
    auto it = imageNodes_.find(layerIndex);
    return it == imageNodes_.end() ? nullptr : it->second;
}

void DecorationSprite::setObjectTileOrigin(const engine::Vec2& origin)
{
    setObjectTileOrigin(origin, getObjectOriginZ());
}

// Tops move by the same difference as this sprite: going from (2,3) to (4,3) takes a top at (3,3)
// to (5,3). Grid cells are relative to the origin, so surface_ needs no update.
void DecorationSprite::setObjectTileOrigin(const engine::Vec2& origin, float z)
{
    engine::Vec2 old = getObjectTileOrigin();
    float dz = z - getObjectOriginZ();
    IsometricObject3D::setObjectTileOrigin(origin, z);
    engine::Vec2 d = origin - old;
    for (const auto& top : topSprites_) {
        top->IsometricObject3D::setObjectTileOrigin(top->getObjectTileOrigin() + d, top->getObjectOriginZ() + dz);
    }
}

// Sets the screen position from the tile box as it is now, so the box must be updated first. Tops
// are called with false, which stops the pass after one level.
void DecorationSprite::setPosition(const engine::Size& tileSize, const engine::Size& mapSize,
                                   const engine::Vec2& mapPosition, bool withTop)
{
    engine::Rect rect = getObjectRectOnMap(tileSize, mapSize);
    engine::Layer::setPosition(rect.origin + mapPosition);
    if (!withTop) return;
    for (const auto& top : topSprites_) top->setPosition(tileSize, mapSize, mapPosition, false);
}

// The origin goes first, so that rotateTo places the tops around the new origin. Draw order and
// screen position come last because both are derived from the finished box. The tops' screen
// positions are not refreshed here.
void DecorationSprite::updateFromModel(const engine::Size& tileSize, const engine::Size& mapSize,
                                       const engine::Vec2& mapPosition)
{
    const auto& position = model_->getPosition();
    setObjectTileOrigin({position.x, position.y}, position.z);
    rotateTo(model_->getRotation());
    setLocalZOrder(int(getObjectZOrderOnMap(tileSize, mapSize)));
    setPosition(tileSize, mapSize, mapPosition, false);
}

// Stores the logical rotation, not the orientation whose images are shown.
void DecorationSprite::updateToModel()
{
    model_->setRotation(getRotation());
    auto origin = getObjectTileOrigin3D();
    model_->setPosition({origin.x, origin.y, origin.z});
}

void DecorationSprite::rotateTo(DecorationRotation rotation)
{
    DecorationRotation old = getRotation();
    int d = rotationAngleFrom(old, rotation);
    if (rotation == old || imageNodes_.empty() || d < 0) return;
    DecorationItem* record = getShopItem();
    // Taken before the base class turns the box, since the offsets of the tops are computed from
    // the old width and length.
    engine::Rect before = getObjectTileRect();
    IsometricObject3D::rotateTo(rotation);
    if (record) {
        DecorationRotation shown = record->canRotateTo(rotation) ? rotation : rotationTurnedBy(rotation, 180);
        // When the images cannot be loaded all nodes are hidden, but the box and the tops still
        // turn.
        if (!showImagesOf(shown)) {
            for (auto& [index, node] : imageNodes_) node->setVisible(false);
        }
    }
    float W = before.size.width, L = before.size.height;
    engine::Vec2 O = before.origin;
    for (const auto& top : topSprites_) {
        // A top turns by the same angle as its support, or by half a turn more when it cannot take
        // that rotation.
        DecorationRotation turned = rotationTurnedBy(top->getRotation(), d);
        if (!top->canRotateTo(turned)) turned = rotationTurnedBy(top->getRotation(), d + 180);
        engine::Rect item = top->getObjectTileRect();
        float a = item.origin.x - O.x, b = item.origin.y - O.y;
        float w = item.size.width, l = item.size.height;
        // The new offset keeps a top on the same part of the support. On a box 3 wide and 2 long,
        // a 1 by 1 top at offset (2,0) goes to (2-1-0, 2) = (1,2) for a 90 degree turn.
        // getMatXYAtTileXY maps that back to cell (2,0), so the tags in surface_ stay valid.
        engine::Vec2 offset{a, b};
        if (d == 180) offset = {W - w - a, L - l - b};
        else if (d == 270) offset = {b, W - w - a};
        else if (d == 90) offset = {L - l - b, a};
        top->rotateTo(turned);
        top->IsometricObject3D::setObjectTileOrigin(O + offset, top->getObjectOriginZ());
    }
}

// The current rotation gives d = 0 and is refused. The record must support the rotation or its
// opposite, and each top must support its own turn by d or d + 180; a single top that cannot
// follow blocks the support.
bool DecorationSprite::canRotateTo(DecorationRotation rotation) const
{
    DecorationItem* record = getShopItem();
    int d = rotationAngleFrom(getRotation(), rotation);
    if (!record || d <= 0) return false;
    if (!record->canRotateTo(rotation) && !record->canRotateTo(rotationTurnedBy(rotation, 180))) return false;
    for (const auto& top : topSprites_) {
        DecorationItem* topRecord = top->getShopItem();
        if (!topRecord) return false;
        DecorationRotation a = rotationTurnedBy(top->getRotation(), d);
        DecorationRotation b = rotationTurnedBy(top->getRotation(), d + 180);
        if (!topRecord->canRotateTo(a) && !topRecord->canRotateTo(b)) return false;
    }
    return true;
}

// Tries the turns in ascending order. With no tops and a record that supports only 0 and 180
// degrees, a sprite at Rotation0 fails at 90 and gets Rotation180.
DecorationRotation DecorationSprite::nextValidRotation() const
{
    if (rotationAngle(getRotation()) < 0) return RotationNone;
    for (int d : {90, 180, 270}) {
        DecorationRotation next = rotationTurnedBy(getRotation(), d);
        if (canRotateTo(next)) return next;
    }
    return RotationNone;
}

DecorationRotation DecorationSprite::getDisplayRotation() const
{
    DecorationItem* record = getShopItem();
    if (!record) {
        engine::log("DecorationItem Not Found: %d", decorationId_);
        return RotationNone;
    }
    if (record->canRotateTo(getRotation())) return getRotation();
    DecorationRotation turned = rotationTurnedBy(getRotation(), 180);
    return record->canRotateTo(turned) ? turned : RotationNone;
}

// Lasts until showImagesOf runs again, which restores the flip stored in each layer.
void DecorationSprite::setSpriteFlippedX(bool flip)
{
    for (auto& [index, node] : imageNodes_) node->setFlippedX(flip);
}

void DecorationSprite::setOpacity(uint8_t opacity, bool withTop)
{
    for (auto& [index, node] : imageNodes_) node->setOpacity(opacity);
    if (!withTop) return;
    for (const auto& top : topSprites_) top->setOpacity(opacity, false);
}

// A second call keeps the recognizer and just replaces the delegate and the mode.
void DecorationSprite::enableSingleTouch(DecorationSpriteDelegate* delegate, SingleTouchMode mode)
{
    delegate_ = delegate;
    if (!recognizer_) recognizer_ = SingleTouchRecognizer::create(this, this);
    recognizer_->setMode(mode);
    recognizer_->setEnabled(true);
}

// Dropping the recognizer makes the next enableSingleTouch create a new one.
void DecorationSprite::disableSingleTouch()
{
    delegate_ = nullptr;
    if (!recognizer_) return;
    recognizer_->setEnabled(false);
    recognizer_->removeTouchEvent();
    recognizer_.reset();
}

// Records where a drag starts, including the rotation and box the sprite had then, and zeroes the
// summed offset.
void DecorationSprite::resetDragRecord(const engine::Vec2& point)
{
    touchOffset_ = {0, 0};
    touchStart_ = point;
    touchEnd_ = point;
    touchStartRotation_ = getRotation();
    touchStartBox_ = getObjectTileRect3D();
}

bool DecorationSprite::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    engine::Vec2 point = convertTouchToNodeSpace(touch);
    if (!containsPoint(point)) return false;
    // The record restarts only from rest. Once a gesture has ended, rest_ is false and later drags
    // add to the same offset, so drags of 10 and 5 give 15, until resetMoveStatus.
    if (rest_) resetDragRecord(point);
    if (delegate_) delegate_->onDecorationSpriteMoveBegin(this, point);
    return true;
}

void DecorationSprite::onSingleTouchMoving(engine::Touch* touch, engine::Event* event)
{
    // The first gesture from rest does not drag the sprite: its movement is ignored, and only its
    // end, or a tap, clears rest_.
    if (rest_) return;
    // Both ends through the current transform: the sprite may have moved under the finger.
    engine::Vec2 point = convertToNodeSpace(touch->getLocation());
    engine::Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
    touchOffset_ = touchOffset_ + (point - previous);
    if (delegate_) delegate_->onDecorationSpriteMoving(this, previous, point);
}

void DecorationSprite::onSingleTouchMoved(engine::Touch* touch, engine::Event* event)
{
    if (!rest_) touchEnd_ = convertTouchToNodeSpace(touch);
    rest_ = false;
    if (delegate_) delegate_->onDecorationSpriteMoveEnd(this, touchEnd_);
}

void DecorationSprite::onSingleTapped(engine::Touch* touch, engine::Event* event)
{
    rest_ = false;
    if (delegate_) delegate_->onDecorationSpriteClicked(this, convertTouchToNodeSpace(touch));
}

// Follows the touch path without a finger. A call from rest only starts the move and does not add
// its offset, so two calls with (5,0) leave touchOffset_ at (5,0).
void DecorationSprite::moveOffset(const engine::Vec2& offset)
{
    if (rest_) {
        rest_ = false;
        resetDragRecord({0, 0});
        if (delegate_) delegate_->onDecorationSpriteMoveBegin(this, {0, 0});
        return;
    }
    touchOffset_ = touchOffset_ + offset;
    if (delegate_) delegate_->onDecorationSpriteMoving(this, {0, 0}, offset);
}

void DecorationSprite::resetMoveStatus()
{
    rest_ = true;
    setOpacity(255, true);
}

bool DecorationSprite::containsPoint(const engine::Vec2& point)
{
    DecorationItem* record = getShopItem();
    const engine::Size& size = getContentSize();
    std::vector<engine::Vec2> polygon;
    if (record) polygon = record->getBoundingShape(getRotation(), false);
    // Without a record the polygon stays empty and the method returns here, so record is not null
    // below. The fallback is the content rectangle, with its far edge at size - 1.
    if (polygon.size() < 3) {
        return point.x >= 0 && point.y >= 0 && point.x <= size.width - 1 && point.y <= size.height - 1;
    }
    // The bounding shape is in tile units, the point in node units: with 64 by 32 tiles, (96,48)
    // becomes (1.5,1.5). The layer test further down takes the unscaled point.
    engine::Vec2 scaled{point.x / tileSize_.width, point.y / tileSize_.height};
    if (!insidePolygon(polygon, scaled)) return false;
    if (record->hasPhysicsBody(getRotation())) return record->containsPoint(point, getRotation());
    return true;
}

// True on the ring one tile wide around the footprint, corners included. For a footprint at (2,3),
// 2 wide and 1 long, that is the border of x 1 to 4 and y 2 to 4; the footprint itself gives
// false.
bool DecorationSprite::isAroundSprite(const engine::Vec2& tilePoint) const
{
    int px = int(tilePoint.x), py = int(tilePoint.y);
    engine::Rect r = getObjectTileRect();
    int x = int(r.origin.x), y = int(r.origin.y), w = int(r.size.width), l = int(r.size.height);
    if ((py == y - 1 || py == y + l) && px >= x - 1 && px <= x + w) return true;
    return (px == x - 1 || px == x + w) && py >= y - 1 && py <= y + l;
}

// Looked up by id on every call and can be null; the id getters below then answer -1.
DecorationItem* DecorationSprite::getShopItem() const
{
    return DecorationManager::getInstance()->getShopItemByID(decorationId_);
}

int DecorationSprite::getCategoryID() const
{
    DecorationItem* record = getShopItem();
    return record ? record->getCategoryId() : -1;
}

int DecorationSprite::getDecoPosition() const
{
    DecorationItem* record = getShopItem();
    return record ? int(record->getTypeId()) : -1;
}

int DecorationSprite::getBubbleID() const
{
    DecorationItem* record = getShopItem();
    return record ? record->getBubbleId() : -1;
}

int DecorationSprite::getActivityID() const
{
    DecorationItem* record = getShopItem();
    return record ? record->getActivityId() : -1;
}

// The bubble becomes a child of the record's bubble layer, centred, with its bottom at 80% of the
// content height plus 50: height 100 gives y = 130. False when that layer has no node.
bool DecorationSprite::addBubble(engine::Node* bubble)
{
    DecorationItem* record = getShopItem();
    engine::Sprite* layer = record ? getImageNode(record->getBubbleLayer()) : nullptr;
    if (!bubble || !layer) return false;
    bubble_ = bubble;
    bubble->setAnchorPoint({0.5f, 0});
    const engine::Size& size = getContentSize();
    bubble->setPosition(size.width * 0.5f, size.height * 0.8f + 50);
    layer->addChild(bubble, 100);
    return true;
}

// Hands the pointer out once and forgets it, so a second call gives null. The node is not detached
// from its layer.
engine::Node* DecorationSprite::getBubble()
{
    return std::exchange(bubble_, nullptr);
}

bool DecorationSprite::addActivity(engine::Node* node)
{
    DecorationItem* record = getShopItem();
    if (!record || !node) return false;
    DecorationRotation rotation = getRotation();
    int layerIndex = record->getActivityLayer(rotation);
    // When the opposite orientation supplies the layer, rotation changes with it, so the position
    // below is read from the same orientation.
    if (layerIndex == -1) {
        rotation = rotationTurnedBy(rotation, 180);
        layerIndex = record->getActivityLayer(rotation);
    }
    engine::Sprite* layer = layerIndex >= 0 ? getImageNode(layerIndex) : nullptr;
    if (!layer) return false;
    node->setPosition(record->getActivityPosition(rotation));
    layer->addChild(node, 2);
    return true;
}

// Only a sprite at floor level can carry others, which keeps stacks one level high.
bool DecorationSprite::canPlaceOnTop() const
{
    return hasSurface() && acceptsTop_ && getObjectOriginZ() <= 0;
}

// Expects a box still at floor level. Raising it by h shifts it by h along both tile axes: with h
// = 1, a 1 by 1 box at (4,4) is tested at (5,5), which fits a 2 by 2 support at (5,5).
bool DecorationSprite::canPlaceObjectOnTop(const ZOrderSort::Rect& box) const
{
    if (box.z > 0 || !canPlaceOnTop()) return false;
    engine::Rect r = getObjectTileRect();
    float h = getObjectZHeight();
    engine::Rect grown{r.origin.x - kTopMargin, r.origin.y - kTopMargin, r.size.width + 2 * kTopMargin,
                       r.size.height + 2 * kTopMargin};
    return TileMapUtility::containsRect(grown, {box.x + h, box.y + h, box.xw, box.yl});
}

// Undoes the support's rotation; x of the result is the column, y the row. With 2 rows, 3 columns
// and Rotation90, the offset (1,2) gives (2, 2-1-1) = column 2, row 0.
engine::Vec2 DecorationSprite::getMatXYAtTileXY(const engine::Vec2& tilePoint) const
{
    engine::Vec2 q = tilePoint - getObjectTileOrigin();
    float R = float(surface_.rows), C = float(surface_.cols);
    switch (getRotation()) {
    case Rotation90: return {q.y, R - 1 - q.x};
    case Rotation270: return {C - 1 - q.y, q.x};
    case Rotation180: return {C - 1 - q.x, R - 1 - q.y};
    default: return q;
    }
}

bool DecorationSprite::surfaceCell(const engine::Vec2& tilePoint, cv::Point& cell) const
{
    engine::Vec2 m = getMatXYAtTileXY(tilePoint);
    // Compared before the cast, because int(-0.5) is 0 and would pass for a real cell. On false,
    // cell is left as it was.
    if (m.x < 0 || m.y < 0 || m.x > surface_.cols - 1 || m.y > surface_.rows - 1) return false;
    cell = {int(m.x), int(m.y)};
    return true;
}

// Converts a whole box lying at the support's height, otherwise returns an empty rect. With
// Rotation90 and 2 rows, a box at offset (0,1), 1 wide and 2 long, becomes column 1, row 1, 2 wide
// and 1 high. The far grid edge is not checked here; setMapMatTag and allMapMatTag refuse a rect
// that crosses it or is empty.
engine::Rect DecorationSprite::getMatRect(const ZOrderSort::Rect& box) const
{
    if (!hasSurface() || std::fabs(box.z - getObjectZHeight()) >= kEpsilon) return {};
    engine::Vec2 q = engine::Vec2{box.x, box.y} - getObjectTileOrigin();
    float w = box.xw, l = box.yl;
    if (q.x < 0 || q.y < 0 || w <= 0 || l <= 0) return {};
    float R = float(surface_.rows), C = float(surface_.cols);
    switch (getRotation()) {
    case Rotation90: return {q.y, R - 1 - (q.x + w - 1), l, w};
    case Rotation270: return {C - 1 - (q.y + l - 1), q.x, l, w};
    case Rotation180: return {C - 1 - (q.x + w - 1), R - 1 - (q.y + l - 1), w, l};
    default: return {q.x, q.y, w, l};
    }
}

bool DecorationSprite::canMoveSprite(DecorationSprite* sprite, const ZOrderSort::Rect& to,
                                     const ZOrderSort::Rect&) const
{
    if (!hasSurface() || !sprite || to.z <= 0 || to.xw < 0 || to.yl < 0) return false;
    if (sprite->getDecoPosition() != DecorationItem::DecoPositionFloor) return false;
    for (int r = 0; r < int(to.yl); ++r) {
        for (int c = 0; c < int(to.xw); ++c) {
            cv::Point cell;
            if (!surfaceCell({to.x + c, to.y + r}, cell)) return false;
            // A box without height needs only to lie within the grid and may share cells.
            if (!(to.zh > 0)) continue;
            int v = surface_.at<int>(cell);
            // The sprite's own tag counts as free, so it can move to a place overlapping its
            // present one.
            if (v != 0 && v != sprite->getSpriteTag()) return false;
        }
    }
    return true;
}

bool DecorationSprite::moveObjectOnMap(DecorationSprite* sprite, const ZOrderSort::Rect& to,
                                       const ZOrderSort::Rect& from)
{
    // The whole box is checked before the first write, so a refused move leaves the grid
    // unchanged.
    if (!canMoveSprite(sprite, to, from)) return false;
    if (!(to.zh > 0)) return true;
    for (int r = 0; r < int(to.yl); ++r) {
        for (int c = 0; c < int(to.xw); ++c) {
            cv::Point cell;
            if (surfaceCell({to.x + c, to.y + r}, cell)) surface_.at<int>(cell) = sprite->getSpriteTag();
        }
    }
    return true;
}

// Takes grid coordinates, not tiles, and overwrites whatever tags are there; tag 0 frees the
// cells. With 3 columns, x = 1 and width 2 fits, while x = 2 and width 2 is refused.
bool DecorationSprite::setMapMatTag(const engine::Rect& rect, int tag)
{
    if (!hasSurface() || rect.size.width <= 0 || rect.size.height <= 0) return false;
    int x = int(rect.origin.x), y = int(rect.origin.y), w = int(rect.size.width), h = int(rect.size.height);
    if (x < 0 || y < 0 || x + w - 1 > surface_.cols - 1 || y + h - 1 > surface_.rows - 1) return false;
    surface_(cv::Rect(x, y, w, h)).setTo(tag);
    return true;
}

// Passing 0 and a sprite's tag asks whether the area is free for that sprite. An empty or outlying
// rect gives false.
bool DecorationSprite::allMapMatTag(const engine::Rect& rect, int tagA, int tagB) const
{
    if (!hasSurface() || rect.size.width <= 0 || rect.size.height <= 0) return false;
    int x = int(rect.origin.x), y = int(rect.origin.y), w = int(rect.size.width), h = int(rect.size.height);
    if (x < 0 || y < 0 || x + w - 1 > surface_.cols - 1 || y + h - 1 > surface_.rows - 1) return false;
    for (int r = y; r < y + h; ++r) {
        for (int c = x; c < x + w; ++c) {
            int v = surface_.at<int>(r, c);
            if (v != tagA && v != tagB) return false;
        }
    }
    return true;
}

// Reads the grid, not topSprites_, so a sprite that was only added to the list is not seen.
bool DecorationSprite::hasTopSprite() const
{
    if (!hasSurface()) return false;
    for (int r = 0; r < surface_.rows; ++r) {
        for (int c = 0; c < surface_.cols; ++c) {
            if (surface_.at<int>(r, c) > 0) return true;
        }
    }
    return false;
}

// Gives one entry per occupied cell, row by row: a sprite with tag 7 covering two cells appears as
// 7, 7.
std::vector<int> DecorationSprite::getTopSpriteTags() const
{
    std::vector<int> tags;
    if (!hasSurface()) return tags;
    for (int r = 0; r < surface_.rows; ++r) {
        for (int c = 0; c < surface_.cols; ++c) {
            if (surface_.at<int>(r, c) > 0) tags.push_back(surface_.at<int>(r, c));
        }
    }
    return tags;
}

// Applies the rules of canMoveSprite tile by tile, but sorts each tile into one of the two lists
// instead of stopping at the first bad one. Points are appended, so the caller clears the lists;
// refused input adds nothing.
void DecorationSprite::spliteTileRect(DecorationSprite* sprite, const ZOrderSort::Rect& box,
                                      std::vector<ZOrderSort::Point3D>& outValid,
                                      std::vector<ZOrderSort::Point3D>& outInvalid) const
{
    if (!hasSurface() || !sprite || box.z <= 0 || box.xw < 0 || box.yl < 0) return;
    if (sprite->getDecoPosition() != DecorationItem::DecoPositionFloor) return;
    for (int r = 0; r < int(box.yl); ++r) {
        for (int c = 0; c < int(box.xw); ++c) {
            ZOrderSort::Point3D point{box.x + c, box.y + r, box.z};
            cv::Point cell;
            bool valid = surfaceCell({point.x, point.y}, cell);
            if (valid && box.zh > 0) {
                int v = surface_.at<int>(cell);
                valid = v == 0 || v == sprite->getSpriteTag();
            }
            (valid ? outValid : outInvalid).push_back(point);
        }
    }
}

void DecorationSprite::addTopSprite(DecorationSprite* sprite)
{
    // The sprite itself and duplicates are kept out because setObjectTileOrigin shifts every
    // entry, and such a sprite would move twice.
    if (!sprite || sprite == this) return;
    auto it = std::find_if(topSprites_.begin(), topSprites_.end(), [&](const auto& s) { return s.get() == sprite; });
    if (it == topSprites_.end()) topSprites_.push_back(sprite);
}

void DecorationSprite::removeTopSprite(DecorationSprite* sprite)
{
    std::erase_if(topSprites_, [&](const auto& s) { return s.get() == sprite; });
}

// Frees the cells with this tag wherever they lie, so no earlier box is needed. removeTopSprite
// leaves the grid alone, and moveObjectOnMap writes only the new cells.
void DecorationSprite::clearSurfaceTag(int tag)
{
    if (!hasSurface()) return;
    for (int r = 0; r < surface_.rows; ++r) {
        for (int c = 0; c < surface_.cols; ++c) {
            if (surface_.at<int>(r, c) == tag) surface_.at<int>(r, c) = 0;
        }
    }
}
