// Conversions between the room's coordinate systems: tiles, screen, walls and the mat.
#include "game/room/TileMapUtility.h"

#include "game/room/DecorationItem.h"

#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace TileMapUtility {

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// Converts between tile, screen, wall and mat coordinates and builds the tileset and layer for a
// floor or wall covering. The tile-to-screen pair shares this map height in pixels, (W + H) / 2 ·
// th, to turn tile axes that grow downwards into a y-up space. Boxes travel in steps: the mat
// conversion goes through the wall rectangle, which goes through the wall point. No function keeps
// state here; zones without a wall are reported by a false or null result.
float mapPixelHeight(const Size& tileSize, const Size& mapSize)
{
    return (mapSize.width + mapSize.height) / 2 * tileSize.height;
}

} // namespace

Vec2 TileXY2ScreenXY(const Vec2& tile, const Size& tileSize, const Size& mapSize)
{
    const float tw = tileSize.width, th = tileSize.height;
    // Moving along x goes right and down, along y left and down; H · tw / 2 shifts the leftmost
    // corner to 0. On a 10 × 10 map of 64 × 32 tiles, (0, 0) gives (320, 320) and (10, 10) gives
    // (320, 0).
    return {(tile.x - tile.y) * tw / 2 + mapSize.height * tw / 2,
            mapPixelHeight(tileSize, mapSize) - (tile.x + tile.y) * th / 2};
}

Vec2 TileXY2PositionXY(const Vec2& tile, const Size& tileSize, const Size& mapSize,
                       const Vec2& offset)
{
    // Flooring first gives every point of a tile the same centre: (2.7, 3.2) becomes (2.5, 3.5).
    Vec2 centre(std::floor(tile.x) + 0.5f, std::floor(tile.y) + 0.5f);
    return TileXY2ScreenXY(centre, tileSize, mapSize) + offset;
}

Vec2 ScreenXY2TileXY(const Vec2& point, const Size& tileSize, const Size& mapSize,
                     const Vec2& offset, bool integral)
{
    const Vec2 q = point - offset;
    // Undoes TileXY2ScreenXY: a is (x − y) / 2 and b is (x + y) / 2, so a + b restores x and b − a
    // restores y.
    const float a = (q.x - mapSize.height * tileSize.width / 2) / tileSize.width;
    const float b = (mapPixelHeight(tileSize, mapSize) - q.y) / tileSize.height;
    Vec2 tile(a + b, b - a);
    // A point less than one tile beyond a minimum edge also reads as tile 0; only the fractional
    // result tells it from a point inside.
    if (integral) tile = {std::trunc(tile.x), std::trunc(tile.y)};
    return tile;
}

Vec2 PositionXY2TileXY(const Vec2& point, const Size& tileSize, const Size& mapSize,
                       const Vec2& offset, bool integral)
{
    return ScreenXY2TileXY(point, tileSize, mapSize, offset, integral);
}

Vec2 ScreenXYOffset2TileXYOffset(const Vec2& offset, const Size& tileSize)
{
    // A difference has no origin, so the map terms drop out; y is negated because screen y grows
    // up while tiles grow down. With 64 × 32 tiles, (32, −16) gives a = b = 0.5, one tile along x.
    const float a = offset.x / tileSize.width;
    const float b = -offset.y / tileSize.height;
    return {a + b, b - a};
}

bool TileXY2WallXY(Vec2& out, MapZone zone, const Vec2& tile)
{
    switch (zone) {
    case MapZoneWallLeft: out = {tile.y - tile.x, tile.x}; return true;
    case MapZoneWallRight: out = {tile.x - tile.y, tile.y}; return true;
    default: return false;
    }
}

bool WallXY2TileXY(Vec2& out, MapZone zone, const Vec2& wall)
{
    // Exact inverse of TileXY2WallXY: on the left wall tile (2, 5) becomes (3, 2), and (3, 2)
    // leads back to (2, 5).
    switch (zone) {
    case MapZoneWallLeft: out = {wall.y, wall.x + wall.y}; return true;
    case MapZoneWallRight: out = {wall.x + wall.y, wall.y}; return true;
    default: return false;
    }
}

bool TileRect2WallRect(Rect& out, MapZone zone, const ZOrderSort::Rect& box)
{
    Vec2 uv;
    if (!TileXY2WallXY(uv, zone, {box.x, box.y})) return false;
    const float width = zone == MapZoneWallLeft ? box.yl : box.xw;
    // v grows downwards and marks the foot of the box, so the top edge is v − zh. A left wall box
    // at (3, 7) with yl 2 and zh 2 has its foot at (4, 3) and gives (4, 1, 2, 2).
    out = Rect(uv.x, uv.y - box.zh, width, box.zh);
    return true;
}

bool TileRect2MatRect(Rect& out, MapZone zone, const ZOrderSort::Rect& box,
                      const Vec2& floorOrigin)
{
    if (zone == MapZoneFloor) {
        out = Rect(box.x, box.y, box.xw, box.yl);
        return true;
    }
    Rect wall;
    if (!TileRect2WallRect(wall, zone, box)) return false;
    // Only the direction along the wall is shifted by floorOrigin; the height direction is not.
    // With floorOrigin (3, 3), the left wall rectangle (4, 1, 2, 2) becomes mat (1, 7, 2, 2).
    if (zone == MapZoneWallLeft) {
        // The left wall lies beyond the floor's x-minimum edge: its height runs along mat x.
        out = Rect(wall.origin.y, wall.origin.x + floorOrigin.y, wall.size.height, wall.size.width);
    } else {
        out = Rect(wall.origin.x + floorOrigin.x, wall.origin.y, wall.size.width, wall.size.height);
    }
    return true;
}

Rect TileRect2ScreenBoundRect(const ZOrderSort::Rect& box, const Size& tileSize, const Size& mapSize)
{
    // Taking z from both x and y leaves screen x alone and raises screen y by z · th, which is how
    // height looks in this projection.
    const float x = box.x - box.z, y = box.y - box.z;
    const Vec2 corners[4] = {TileXY2ScreenXY({x, y}, tileSize, mapSize),
                             TileXY2ScreenXY({x + box.xw, y}, tileSize, mapSize),
                             TileXY2ScreenXY({x, y + box.yl}, tileSize, mapSize),
                             TileXY2ScreenXY({x + box.xw, y + box.yl}, tileSize, mapSize)};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // Screen y grows up, so the box's own height extends the top while minY stays at its lowest
    // floor corner.
    return Rect(minX, minY, maxX - minX, maxY - minY + box.zh * tileSize.height);
}

bool containsRect(const Rect& a, const Rect& b)
{
    return a.getMinX() <= b.getMinX() && a.getMinY() <= b.getMinY() &&
           a.getMaxX() >= b.getMaxX() && a.getMaxY() >= b.getMaxY();
}

engine::TMXTilesetInfo* createTMXTilesetInfo(DecorationItem* item, MapZone zone,
                                             DecorationRotation& outRotation, bool& outFlipX)
{
    if (!item || zone == MapZoneNone) return nullptr;
    const DecorationItem::TileSize3D& size = item->getTileSize3D();
    const float xw = size.xw, yl = size.yl;
    // One flat side is allowed at this point because wall pieces have no depth; the zone tests
    // below decide which side may be flat.
    if (xw <= 0 && yl <= 0) return nullptr;

    DecorationRotation rotation = RotationNone;
    uint32_t firstGid = kFloorCoveringFirstGid;
    if (zone == MapZoneWallLeft) {
        // The left wall runs along y, so a piece flat in x fits as it is and one flat in y needs a
        // quarter turn. The right wall mirrors this: xw 0 and yl 2 gives Rotation0 on the left and
        // Rotation90 on the right.
        rotation = xw <= 0 ? Rotation0 : (yl <= 0 ? Rotation90 : RotationNone);
        firstGid = kWallLeftCoveringFirstGid;
    } else if (zone == MapZoneWallRight) {
        rotation = yl <= 0 ? Rotation0 : (xw <= 0 ? Rotation90 : RotationNone);
        firstGid = kWallRightCoveringFirstGid;
    } else {
        rotation = xw > 0 && yl > 0 ? Rotation0 : RotationNone;
    }
    // Written before the rejection, so a caller sees RotationNone when nothing fits; the earlier
    // null returns leave both outputs untouched, and outFlipX is set only once a layer is found.
    outRotation = rotation;
    if (rotation == RotationNone) return nullptr;
    DecorationQuadItem* quad = item->getQuadItem(rotation);
    if (!quad || quad->getLayers().empty()) return nullptr;
    const DecorationLayerItem* layer = quad->getLayers().begin()->second.get();
    const std::string file = item->getImageFile(layer->getUrl());
    outFlipX = layer->getFlipX();
    engine::Texture* texture = engine::TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;

    engine::TMXTilesetInfo* tileset = engine::TMXTilesetInfo::create();
    tileset->name = "floor_" + std::to_string(item->getId());
    tileset->firstGid = firstGid;
    tileset->tileSize = texture->getContentSize();
    tileset->imageSize = texture->getContentSize();
    tileset->sourceImage = file;
    return tileset;
}

engine::TMXLayerInfo* createTMXLayerInfo(MapZone zone, uint32_t gid, const Size& cellSize,
                                         const Size& mapSize, const Rect& zoneRect)
{
    // Catches only sizes with both sides 0; a single zero side passes here and is judged later by
    // the direction in which the covering repeats.
    auto bothZero = [](const Size& s) { return s.width == 0 && s.height == 0; };
    if (zone == MapZoneNone || gid == 0 || bothZero(cellSize) || bothZero(mapSize) ||
        bothZero(zoneRect.size)) {
        return nullptr;
    }
    const int cx = int(cellSize.width), cy = int(cellSize.height);
    const int w = int(mapSize.width), h = int(mapSize.height);
    const int zx = int(zoneRect.origin.x), zy = int(zoneRect.origin.y);
    const int zw = int(zoneRect.size.width), zh = int(zoneRect.size.height);
    // The wall branches write to column zx − 1 or row zy − 1, so a zone must start at 1 or later;
    // the upper limits keep floor cells inside the grid.
    if (zx < 1 || zy < 1 || zx + zw > w || zy + zh > h) return nullptr;
    // The covering repeats every cx columns and cy rows; a step of no cells would never end.
    const bool floor = zone == MapZoneFloor;
    if ((floor || zone == MapZoneWallRight) && cx <= 0) return nullptr;
    if ((floor || zone == MapZoneWallLeft) && cy <= 0) return nullptr;

    engine::TMXLayerInfo* layer = engine::TMXLayerInfo::create();
    layer->layerSize = {float(w), float(h)};
    layer->tiles.assign(std::size_t(w) * std::size_t(h), 0);
    layer->opacity = 255;
    auto put = [&](int c, int r) { layer->tiles[std::size_t(r) * std::size_t(w) + std::size_t(c)] = gid; };
    // Each picture sits at the last cell of the block it covers.
    if (floor) {
        // A block cut off by the zone's edge gets no picture: with zx 1 and cx 2, a width of 6
        // fills columns 2, 4 and 6, a width of 5 only 2 and 4.
        for (int r = zy + cy - 1; r < zy + zh; r += cy) {
            for (int c = zx + cx - 1; c < zx + zw; c += cx) put(c, r);
        }
    } else if (zone == MapZoneWallLeft) {
        for (int r = zy + cy - 1; r < zy + zh; r += cy) put(zx - 1, r);
    } else {
        for (int c = zx + cx - 1; c < zx + zw; c += cx) put(c, zy - 1);
    }
    // Depends on cx alone, for walls too: cx 3 gives (−1, 1), and cx 1 gives no shift.
    const float o = -float(cx - 1) / 2;
    layer->offset = {o, -o};
    return layer;
}

bool getTileRectFrom(const engine::TMXProperties& properties, const Size& tileSize,
                     const Size& mapSize, ZOrderSort::Rect& out)
{
    auto x = properties.find("x"), y = properties.find("y");
    auto width = properties.find("width"), height = properties.find("height");
    if (x == properties.end() || y == properties.end() || width == properties.end() ||
        height == properties.end()) {
        return false;
    }
    const float th = tileSize.height;
    const float h = std::trunc(std::strtof(height->second.c_str(), nullptr) / th);
    const int yPixels = int(std::strtod(y->second.c_str(), nullptr));
    auto zHeight = properties.find("zHeight");
    // The file's y runs against the tile y, so the object's far edge becomes its origin: with th
    // 32, H 20, y 64 and height 96, the result is 20 − 2 − 3 = 15. Both axes divide by th, while
    // zHeight is stored undivided. Text that is not a number reads as 0.
    out = {std::trunc(std::strtof(x->second.c_str(), nullptr) / th),
           std::trunc(mapSize.height - std::trunc(float(yPixels) / th) - h),
           0,
           std::trunc(std::strtof(width->second.c_str(), nullptr) / th),
           h,
           zHeight != properties.end() ? std::strtof(zHeight->second.c_str(), nullptr)
                                       : ZOrderSort::kUnsetHeight};
    return true;
}

} // namespace TileMapUtility
