// Conversions between the room's coordinate systems: tiles, screen, walls and the mat.
#pragma once

#include "game/room/DecorationTypes.h"
#include "game/room/ZOrderRect.h"

#include "engine/base/Geometry.h"
#include "engine/tmx/TMXProperties.h"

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

// The tile rectangle of a map object from its "x", "y", "width", "height" and optional
// "zHeight" (pixel units of the map file, divided by th). False unless all four are present.
bool getTileRectFrom(const engine::TMXProperties& properties, const engine::Size& tileSize,
                     const engine::Size& mapSize, ZOrderSort::Rect& out);

} // namespace TileMapUtility
