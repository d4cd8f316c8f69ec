// Shape storage and drawing as solid quads (a triangle is a quad with its last corner doubled).
#include "engine/scene/DrawNode.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Turns each shape into four-corner quads as it is added and keeps them in the node's own space.
// The fills of drawSolidPoly and drawPolygon both end in drawTriangle, so one list holds
// everything in the order it was added. draw converts the stored quads afresh with the current
// transform and opacity, so moving or fading the node needs no rebuilding.
DrawNode* DrawNode::create()
{
    return createAutoreleased<DrawNode>();
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color)
{
    quads_.push_back({{p1, p2, p3, p3}, color});
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    quads_.push_back({{origin, {destination.x, origin.y}, {origin.x, destination.y}, destination}, color});
}

void DrawNode::drawSolidPoly(const std::vector<Vec2>& vertices, const Color4F& color)
{
    // Five vertices give the triangles (0,1,2), (0,2,3) and (0,3,4). Fewer than three add nothing,
    // and writing i + 1 < size() keeps the unsigned count from wrapping on an empty list.
    for (std::size_t i = 1; i + 1 < vertices.size(); ++i) {
        drawTriangle(vertices[0], vertices[i], vertices[i + 1], color);
    }
}

void DrawNode::drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    if (fillColor.a > 0) drawSolidPoly(vertices, fillColor);
    if (borderWidth <= 0 || vertices.size() < 2) return;
    float half = borderWidth / 2;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // The modulo joins the last vertex back to the first, closing the outline.
        Vec2 a = vertices[i], b = vertices[(i + 1) % vertices.size()];
        Vec2 edge = b - a;
        float length = edge.length();
        // A repeated vertex gives an edge without direction; skipping it avoids dividing by zero.
        if (length == 0) continue;
        // For an edge of (10, 0) and a width of 4 the normal is (0, 2), so the quad reaches 2 to
        // either side.
        Vec2 normal(-edge.y / length * half, edge.x / length * half);
        quads_.push_back({{a - normal, b - normal, a + normal, b + normal}, borderColor});
    }
}

Rect DrawNode::getShapeBounds() const
{
    if (quads_.empty()) return Rect::ZERO;
    Vec2 low = quads_.front().points[0], high = low;
    for (const Quad& quad : quads_) {
        for (const Vec2& p : quad.points) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
    }
    return {low, Size(high.x - low.x, high.y - low.y)};
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    float opacity = getDisplayedOpacity() / 255.0f;
    // Clamping first keeps the cast within 0 to 255; 0.5 becomes 128.
    auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (const Quad& shape : quads_) {
        TexturedQuad quad;
        for (int i = 0; i < 4; ++i) quad.positions[i] = nodeToWorld.apply(shape.points[i]);
        const Color4F& c = shape.color;
        quad.color = Color4B(channel(c.r), channel(c.g), channel(c.b), channel(c.a * opacity));
        renderer.drawQuad(nullptr, quad);
    }
}

} // namespace engine
