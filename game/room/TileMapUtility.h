// Conversions between the room's coordinate systems: tiles, screen, walls and the mat.
#pragma once

#include "game/room/DecorationTypes.h"
#include "game/room/ZOrderRect.h"

#include "engine/base/Geometry.h"
#include "engine/tmx/TMXLayerInfo.h"
#include "engine/tmx/TMXProperties.h"
#include "engine/tmx/TMXTilesetInfo.h"

#include <cstdint>

class DecorationItem;

// tileSize is (tw, th) in pixels, mapSize (W, H) in tiles. Tile (0, 0) is the map's top
// corner; x grows to the lower right, y to the lower left; heights are in tile heights.
// Screen points are in the map node's own space (origin bottom-left, y up).
namespace TileMapUtility {

engine::Vec2 TileXY2ScreenXY(const engine::Vec2& tile, const engine::Size& tileSize,
                             const engine::Size& mapSize);
// Centre of the tile that holds `tile`, plus offset.
engine::Vec2 TileXY2PositionXY(const engine::Vec2& tile, const engine::Size& tileSize,
                               const engine::Size& mapSize,
                               const engine::Vec2& offset = engine::Vec2::ZERO);
// integral truncates toward zero, so −0.4 becomes 0.
engine::Vec2 ScreenXY2TileXY(const engine::Vec2& point, const engine::Size& tileSize,
                             const engine::Size& mapSize,
                             const engine::Vec2& offset = engine::Vec2::ZERO,
                             bool integral = false);
engine::Vec2 PositionXY2TileXY(const engine::Vec2& point, const engine::Size& tileSize,
                               const engine::Size& mapSize,
                               const engine::Vec2& offset = engine::Vec2::ZERO,
                               bool integral = false);
engine::Vec2 ScreenXYOffset2TileXYOffset(const engine::Vec2& offset, const engine::Size& tileSize);

// Left wall: u = y − x, v = x. Right wall: u = x − y, v = y. Other zones: false, out untouched.
bool TileXY2WallXY(engine::Vec2& out, MapZone zone, const engine::Vec2& tile);
bool WallXY2TileXY(engine::Vec2& out, MapZone zone, const engine::Vec2& wall);
// (u, v − zh, width, zh) with width yl on the left wall and xw on the right wall.
bool TileRect2WallRect(engine::Rect& out, MapZone zone, const ZOrderSort::Rect& box);
// The cells of the mat (floor and both walls laid out flat) that a box covers.
bool TileRect2MatRect(engine::Rect& out, MapZone zone, const ZOrderSort::Rect& box,
                      const engine::Vec2& floorOrigin);
// A raised box is drawn where the floor box at (x − z, y − z) would be, zh · th taller.
engine::Rect TileRect2ScreenBoundRect(const ZOrderSort::Rect& box, const engine::Size& tileSize,
                                      const engine::Size& mapSize);
// a contains b, edges included.
bool containsRect(const engine::Rect& a, const engine::Rect& b);

// First gids of the covering tilesets, apart so that the three coverings never share ids.
inline constexpr uint32_t kFloorCoveringFirstGid = 4096;
inline constexpr uint32_t kWallLeftCoveringFirstGid = 12288;
inline constexpr uint32_t kWallRightCoveringFirstGid = 20480;

// A covering's picture as a single-tile tileset "floor_<id>" whose tile is the whole image
// (loaded into the texture cache). Writes the orientation chosen for the zone and whether its
// first layer is flipped. Null for no item, MapZoneNone, a footprint with no side above 0, no
// orientation fitting the zone, no layer there, or a picture that does not load.
engine::TMXTilesetInfo* createTMXTilesetInfo(DecorationItem* item, MapZone zone,
                                             DecorationRotation& outRotation, bool& outFlipX);
// W × H ids holding `gid` at the last cell of every cellSize block (cx columns, cy rows) of
// the zone: all of a floor zone; for a wall, the column (left) or row (right) just outside the
// zone. The layer is offset by (o, −o) tiles with o = −(cx − 1) / 2. Null for MapZoneNone,
// gid 0, a size whose two sides are both 0, a zone not inside columns and rows 1.., or a
// block of no cells in the direction the covering repeats.
engine::TMXLayerInfo* createTMXLayerInfo(MapZone zone, uint32_t gid, const engine::Size& cellSize,
                                         const engine::Size& mapSize, const engine::Rect& zoneRect);

// The tile rectangle of a map object from its "x", "y", "width", "height" and optional
// "zHeight" (pixel units of the map file, divided by th). False unless all four are present.
bool getTileRectFrom(const engine::TMXProperties& properties, const engine::Size& tileSize,
                     const engine::Size& mapSize, ZOrderSort::Rect& out);

} // namespace TileMapUtility
