// A node that draws filled rectangles and convex polygons in its own space.
#pragma once

#include "engine/scene/Node.h"

#include <vector>

namespace engine {

// Shapes are kept until clear(); they are tinted by the node's displayed opacity. Polygons are
// filled as a fan from their first vertex, so they must be convex.
class DrawNode : public Node {
public:
    DrawNode() = default;
    static DrawNode* create();

    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidPoly(const std::vector<Vec2>& vertices, const Color4F& color);
    // The border, when its width is above 0, is drawn as one quad per edge, centred on it.
    void drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    void clear() { quads_.clear(); }

    // Each rectangle, triangle and border edge is one solid quad.
    std::size_t getQuadCount() const { return quads_.size(); }
    // The box around every shape, in the node's space (a clipping stencil's area).
    Rect getShapeBounds() const;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    // Corners bottom-left, bottom-right, top-left, top-right, as the renderer takes them.
    struct Quad {
        Vec2 points[4];
        Color4F color;
    };
    std::vector<Quad> quads_;
};

} // namespace engine
