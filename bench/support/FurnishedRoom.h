// The furnished room the room benches measure: 150 items of the catalogue placed through the
// placement rules, the same on every run, and the room's order sorted from scratch.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/catalogue/ResTable.h"
#include "game/room/DecorationItem.h"
#include "game/room/IsometricScene.h"
#include "game/room/OrderRects.h"

#include <cstddef>
#include <map>
#include <vector>

namespace bench {

constexpr size_t kFurnishedItems = 150;

// The room built from the catalogue through the placement rules, the same on every run: rugs
// under furniture, furniture, items on supports, wall items on both walls.
inline RoomItemList furnish(IsometricScene* room)
{
    std::vector<DecorationItem*> rugs, furniture, smalls, walls;
    for (const auto& material : ResTable::getInstance()->getDecorationItems()) {
        auto* r = dynamic_cast<DecorationItem*>(material.get());
        if (!r || r->isSummaryOnly()) continue;
        bool flat = !(r->getTileSize3D().zh > 0);
        if (r->getTypeId() == DecorationItem::DecoPositionWall) walls.push_back(r);
        else if (r->getTypeId() != DecorationItem::DecoPositionFloor) continue;
        else if (flat) rugs.push_back(r);
        else if (r->getTileSize3D().xw * r->getTileSize3D().yl <= 1 && !r->isPlaceOnTop()) smalls.push_back(r);
        else furniture.push_back(r);
    }
    RoomItemList placed;
    std::map<int, int> indexes;
    auto tryAt = [&](DecorationItem* r, float x, float y, float z, DecorationRotation rotation) {
        if (placed.size() >= kFurnishedItems || !r->canRotateTo(rotation)) return false;
        engine::RefPtr<RoomDecorationItem> item = RoomDecorationItem::create(r->getId(), indexes[r->getId()], rotation, {x, y, z});
        if (!room->addSprite(item)) return false;
        ++indexes[r->getId()];
        placed.push_back(item);
        return true;
    };
    const engine::Rect floor = room->getFloorZone();
    size_t n = 0;
    for (float y = floor.getMinY(); y < floor.getMaxY(); y += 3) {
        for (float x = floor.getMinX(); x < floor.getMaxX(); x += 3) tryAt(rugs[n++ % rugs.size()], x, y, 0, Rotation0);
    }
    n = 0;
    for (float y = floor.getMinY(); y < floor.getMaxY(); ++y) {
        for (float x = floor.getMinX(); x < floor.getMaxX(); ++x) {
            DecorationItem* r = furniture[n % furniture.size()];
            if (tryAt(r, x, y, 0, Rotation0)) ++n;
        }
    }
    // Small items on every support that takes them, then on the floor.
    for (DecorationSprite* support : room->getObjectSprites()) {
        if (!support->canPlaceOnTop()) continue;
        engine::Vec2 o = support->getObjectTileOrigin();
        tryAt(smalls[n++ % smalls.size()], o.x, o.y, support->getObjectZHeight(), Rotation0);
    }
    for (float v = 2; v <= 6; ++v) {
        for (float u = 0; u < floor.size.width; ++u) {
            DecorationItem* r = walls[n % walls.size()];
            // Left wall: x = v (height), y = u + v; right wall: x = u + v, y = v.
            if (tryAt(r, floor.getMinX() - 6 + v, floor.getMinY() + u, 0, Rotation0)) ++n;
            if (tryAt(r, floor.getMinX() + u, floor.getMinY() - 6 + v, 0, Rotation90)) ++n;
        }
    }
    for (float y = floor.getMinY(); y < floor.getMaxY() && placed.size() < kFurnishedItems; ++y) {
        for (float x = floor.getMinX(); x < floor.getMaxX(); ++x) tryAt(smalls[n++ % smalls.size()], x, y, 0, Rotation0);
    }
    room->resortSprites(room->defaultSortBase());
    return placed;
}

// Every box of the objects layer through the sort, every order applied: what a re-sort costs
// when nothing of the last sort is kept.
inline void sortFromScratch(IsometricScene* room)
{
    engine::Node* layer = room->getObjectsLayer();
    std::vector<ZOrderSort::Object*> input, output;
    for (engine::Node* child : layer->getChildren()) {
        if (auto* sprite = dynamic_cast<DecorationSprite*>(child)) input.push_back(sprite);
    }
    ZOrderSort::orderRects(input, output);
    int z = room->defaultSortBase();
    for (ZOrderSort::Object* o : output) layer->reorderChild(dynamic_cast<engine::Node*>(o), z++);
}

} // namespace bench
