// Boxes, points and sizes in tile units shared by the tile map, depth ordering and sprites.
#pragma once

#include <string>

namespace ZOrderSort {

// 2^32 (bits 0x4F800000): no height was given. A height is present exactly when below it.
inline constexpr float kUnsetHeight = 4294967296.0f;

// x, y: tile origin; z: height of the base; xw, yl: extents along tile x and y; zh: height.
// Heights are in tile heights.
struct Rect {
    float x = 0, y = 0, z = 0, xw = 0, yl = 0, zh = 0;

    constexpr bool operator==(const Rect&) const = default;
    float maxX() const { return x + xw; }
    float maxY() const { return y + yl; }
};

struct Point3D {
    float x = 0, y = 0, z = 0;
    constexpr bool operator==(const Point3D&) const = default;
};

struct Size {
    float w = 0, l = 0, h = 0;
    constexpr bool operator==(const Size&) const = default;
};

// "<x: %.1f, y: %.1f, z: %.1f, xw: %.1f, yl: %.1f, zh: %.1f>"
std::string toString(const Rect& rect);

} // namespace ZOrderSort
