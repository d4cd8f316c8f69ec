// The room scene's queries: sprites by tag and place, hit tests, free tiles, paths, drawing order.
#include "game/room/IsometricScene.h"

#include "game/room/OrderRects.h"

#include <algorithm>
#include <cmath>

// Answers questions about the room from two sources: the tile grid, whose cells hold tags, and the
// children of the objects layer, which are the sprites themselves. Lookups by place read a tag
// from the grid and turn it into a sprite through spritesByTag_; the two nearest-tile searches
// repeat such a test ring by ring around a point. Hit tests and the category and id filters go
// through getObjectSprites instead. resortSprites takes the order kept in furnitureOrder_ and
// hands it to applyOrders, which writes it to the nodes, and getSpriteAt later relies on that
// child order to pick the front-most sprite.
DecorationSprite* IsometricScene::getSpriteAtTileXY(const engine::Vec2& matPoint, bool baseOnly) const
{
    int tag = getMapMatTag(matPoint, baseOnly);
    if (tag <= 0 || tag == kVoidCell) return nullptr;
    auto it = spritesByTag_.find(tag);
    return it == spritesByTag_.end() ? nullptr : it->second;
}

namespace {
// The cells of the square ring of radius i around the centre, counter-clockwise from `start`
// (an offset clamped onto the ring), each once.
template <typename Visit>
bool walkRing(int i, engine::Vec2 start, Visit visit)
{
    int x = std::clamp(int(start.x), -i, i), y = std::clamp(int(start.y), -i, i);
    // Push a point off the ring's inside onto its nearest side.
    if (std::abs(x) != i && std::abs(y) != i) {
        // With i = 3 and start (1, -2) neither value lies on the ring; y is the larger, so it
        // becomes -3 and the walk starts at (1, -3).
        if (std::abs(x) >= std::abs(y)) x = x < 0 ? -i : i;
        else y = y < 0 ? -i : i;
    }
    // A ring holds (2i + 1)² - (2i - 1)² = 8i cells, so the walk stops just before it would reach
    // its start again. With i = 0 nothing is visited.
    int cells = 8 * i;
    for (int n = 0; n < cells; ++n) {
        if (visit(x, y)) return true;
        // The order of these tests turns the corners: (i, -i) passes the first and goes up, while
        // (i, i) fails it and goes left.
        if (x == i && y < i) ++y;
        else if (y == i && x > -i) --x;
        else if (x == -i && y > -i) --y;
        else ++x;
    }
    return false;
}
} // namespace

DecorationSprite* IsometricScene::getClosetSpriteAtTileXY(const engine::Vec2& p) const
{
    if (DecorationSprite* here = getSpriteAtTileXY(p, false)) return here;
    DecorationSprite* found = nullptr;
    int radius = int(mapSize_.width / 2);
    // Distance is the larger of the two axis offsets, so a diagonal neighbour (ring 1) wins over a
    // sprite two tiles straight ahead (ring 2). Within a ring the first hit counter-clockwise from
    // +x wins.
    for (int i = 1; i <= radius && !found; ++i) {
        walkRing(i, {float(i), 0}, [&](int dx, int dy) {
            found = getSpriteAtTileXY({p.x + dx, p.y + dy}, false);
            return found != nullptr;
        });
    }
    return found;
}

engine::Vec2 IsometricScene::getClosetEmptyTileXY(DecorationSprite*, const engine::Vec2& from,
                                                  const engine::Vec2& towards, bool& outFound) const
{
    auto isFreeFloor = [&](const engine::Vec2& p) {
        return getMapZoneForMatXY(p) == MapZoneFloor && getMapMatTag(p, true) == 0;
    };
    engine::Vec2 delta = towards - from;
    // The whole tiles along the longer axis give the number of rings, so the search never goes
    // further out than `towards`.
    int n = int(std::max(std::trunc(std::fabs(delta.x)), std::trunc(std::fabs(delta.y))));
    if (n == 0) {
        // Less than a tile apart on both axes: the same tile.
        outFound = isFreeFloor(from);
        return from;
    }
    // One step per ring along the line to `towards`, so each ring is entered on the side facing
    // it. From (5, 5) towards (9, 3), n is 4 and d is (1, -0.5): ring 1 starts at offset (1, -1),
    // ring 2 at (2, -1).
    engine::Vec2 d{delta.x / n, delta.y / n};
    for (int i = 1; i <= n; ++i) {
        engine::Vec2 found;
        bool hit = walkRing(i, {std::floor(d.x * i), std::floor(d.y * i)}, [&](int dx, int dy) {
            engine::Vec2 p{from.x + dx, from.y + dy};
            if (!isFreeFloor(p)) return false;
            found = p;
            return true;
        });
        if (hit) {
            outFound = true;
            return found;
        }
    }
    // The returned point is then just `from` again, so callers must look at outFound before using
    // it.
    outFound = false;
    return from;
}

DecorationSprite* IsometricScene::getSpriteAt(const engine::Vec2& screenPoint, bool skipFlat) const
{
    std::vector<DecorationSprite*> sprites = getObjectSprites();
    auto test = [&](auto belongs) -> DecorationSprite* {
        // Child order is drawing order: the front-most is last.
        for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) {
            DecorationSprite* sprite = *it;
            if (!sprite->isVisible() || !belongs(sprite)) continue;
            if (sprite->containsPoint(sprite->convertToNodeSpace(screenPoint))) return sprite;
        }
        return nullptr;
    };
    // Raised sprites are tried first over the whole list, so an object standing on furniture is
    // found even when a floor piece is drawn in front of it. Upright floor pieces come next, flat
    // ones last; skipFlat drops only that last pass, so a raised flat sprite can still be
    // returned.
    if (auto* s = test([](DecorationSprite* s) { return s->getObjectOriginZ() > 0; })) return s;
    if (auto* s = test([](DecorationSprite* s) { return s->getObjectOriginZ() <= 0 && !s->isFlat(); })) return s;
    if (skipFlat) return nullptr;
    return test([](DecorationSprite* s) { return s->getObjectOriginZ() <= 0 && s->isFlat(); });
}

int IsometricScene::getEmptyTileCount() const
{
    int count = 0;
    const engine::Rect& z = floorZone_;
    for (int y = int(z.getMinY()); y < int(z.getMaxY()); ++y) {
        for (int x = int(z.getMinX()); x < int(z.getMaxX()); ++x) {
            // Grids are addressed row first, hence (y, x). A cell holding a reserved tag counts as
            // empty, as it does in findPath; keep the two tests alike.
            int v = baseGrid_.at<int>(y, x);
            if (v == 0 || reservedTags_.count(v)) ++count;
        }
    }
    return count;
}

void IsometricScene::buildPathPlanner(const engine::Size& size)
{
    // An existing planner is kept and `size` is then ignored.
    if (!planner_) planner_ = PathPlanner::create(size);
}

std::vector<cv::Point> IsometricScene::findPath(const engine::Vec2& from, const engine::Vec2& to, bool flag)
{
    buildPathPlanner(mapSize_);
    if (!planner_) return {};
    // Everything starts blocked, and only empty cells inside the floor zone are opened below. The
    // mask is rebuilt on each call, so it follows the current grid; its one-byte cells must match
    // the uint8_t access.
    cv::Mat walkable = cv::Mat::zeros(int(mapSize_.height), int(mapSize_.width), CV_8UC1);
    const engine::Rect& z = floorZone_;
    for (int y = int(z.getMinY()); y < int(z.getMaxY()); ++y) {
        for (int x = int(z.getMinX()); x < int(z.getMaxX()); ++x) {
            int v = baseGrid_.at<int>(y, x);
            if (v == 0 || reservedTags_.count(v)) walkable.at<uint8_t>(y, x) = 255;
        }
    }
    planner_->setMapMat(walkable);
    return planner_->findPath(from, to, flag);
}

std::vector<DecorationSprite*> IsometricScene::getObjectSprites() const
{
    std::vector<DecorationSprite*> sprites;
    if (!objectsLayer_) return sprites;
    for (engine::Node* child : objectsLayer_->getChildren()) {
        if (auto* sprite = dynamic_cast<DecorationSprite*>(child)) sprites.push_back(sprite);
    }
    return sprites;
}

std::vector<DecorationSprite*> IsometricScene::getObjectSprites(const std::vector<int>& tags) const
{
    std::vector<DecorationSprite*> sprites;
    for (int tag : tags) {
        auto it = spritesByTag_.find(tag);
        // Unknown tags are skipped, so the result can be shorter than `tags` and its indexes need
        // not line up with it.
        if (it != spritesByTag_.end()) sprites.push_back(it->second);
    }
    return sprites;
}

std::vector<DecorationSprite*> IsometricScene::getObjectsChildren(int categoryId) const
{
    std::vector<DecorationSprite*> sprites;
    for (DecorationSprite* sprite : getObjectSprites()) {
        if (sprite->getCategoryID() == categoryId) sprites.push_back(sprite);
    }
    return sprites;
}

std::vector<DecorationSprite*> IsometricScene::getObjectsChildrenByID(int id) const
{
    std::vector<DecorationSprite*> sprites;
    for (DecorationSprite* sprite : getObjectSprites()) {
        if (sprite->getDecorationId() == id) sprites.push_back(sprite);
    }
    return sprites;
}

void IsometricScene::resortSprites(int base) { resortSprites({}, base); }

void IsometricScene::resortSprites(const std::vector<ZOrderSort::Object*>& extraBoxes, int base)
{
    std::vector<DecorationSprite*> sprites = getObjectSprites();
    std::vector<ZOrderSort::Object*> input(sprites.begin(), sprites.end());
    // `order` holds indexes into `input`, which runs parallel to `sprites`. The extra boxes stay
    // out of this call because KeptOrder sorts anew whenever the set of objects changes.
    const std::vector<int>& order = furnitureOrder_.update(input);
    std::vector<engine::Node*> nodes;
    nodes.reserve(order.size() + extraBoxes.size());
    if (extraBoxes.empty()) {
        for (int position : order) nodes.push_back(sprites[position]);
        applyOrders(nodes, base);
        return;
    }
    std::vector<ZOrderSort::Object*> withExtra;
    withExtra.reserve(order.size() + extraBoxes.size());
    for (int position : order) withExtra.push_back(input[position]);
    ZOrderSort::insertMovingObjects(withExtra, extraBoxes);
    // The furniture keeps its relative order; whatever else the list holds is a moving box.
    size_t next = 0;
    for (ZOrderSort::Object* object : withExtra) {
        // Both lists are walked together: for furniture A, B and a moving box M between them, A
        // matches, M does not match B and is added as a node, then B matches. An extra box that is
        // not a node takes no drawing order.
        if (next < order.size() && object == input[order[next]]) {
            nodes.push_back(sprites[order[next++]]);
        } else if (auto* node = dynamic_cast<engine::Node*>(object)) {
            nodes.push_back(node);
        }
    }
    applyOrders(nodes, base);
}

void IsometricScene::applyOrders(const std::vector<engine::Node*>& nodes, int base)
{
    int count = int(nodes.size());
    // Orders −3 .. −1 belong to the editor's cell overlays and the dragged sprite.
    if (base + count > -3) base = -4 - (count - 1);
    // The orders are distinct, so the children's order depends only on the final values: a
    // node that already has its order keeps its place (after one move most do).
    int k = 0;
    for (engine::Node* node : nodes) {
        // k advances for skipped nodes too, so each order stays tied to the position in the list.
        int z = base + k++;
        if (node->getLocalZOrder() == z) continue;
        if (node->getParent()) node->getParent()->reorderChild(node, z);
        else node->setLocalZOrder(z);
    }
}
