// Filling a TexturedQuad's corners (bottom-left, bottom-right, top-left, top-right) from boxes.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"

#include <utility>

namespace engine {

// The local box from `low` (bottom-left) to `high` (top-right), carried to world points.
inline void setQuadPositions(TexturedQuad& quad, const AffineTransform& toWorld, const Vec2& low,
                             const Vec2& high)
{
    quad.positions[0] = toWorld.apply({low.x, low.y});
    quad.positions[1] = toWorld.apply({high.x, low.y});
    quad.positions[2] = toWorld.apply({low.x, high.y});
    quad.positions[3] = toWorld.apply({high.x, high.y});
}

inline void setQuadPositions(TexturedQuad& quad, const AffineTransform& toWorld, const Rect& box)
{
    setQuadPositions(quad, toWorld, {box.getMinX(), box.getMinY()}, {box.getMaxX(), box.getMaxY()});
}

// The image `pixels` of a texture `width` × `height` pixels, shown upright: the image's top
// row (the smaller v) goes to the top corners.
inline void setUprightTexCoords(Vec2 (&corners)[4], const Rect& pixels, float width, float height)
{
    const float u0 = pixels.getMinX() / width, u1 = pixels.getMaxX() / width;
    const float v0 = pixels.getMinY() / height, v1 = pixels.getMaxY() / height;
    corners[0] = {u0, v1};
    corners[1] = {u1, v1};
    corners[2] = {u0, v0};
    corners[3] = {u1, v0};
}

// Mirrors corners left to right.
inline void flipCornersX(Vec2 (&corners)[4])
{
    std::swap(corners[0], corners[1]);
    std::swap(corners[2], corners[3]);
}

// Mirrors corners bottom to top.
inline void flipCornersY(Vec2 (&corners)[4])
{
    std::swap(corners[0], corners[2]);
    std::swap(corners[1], corners[3]);
}

} // namespace engine
