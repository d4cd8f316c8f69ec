// What the scene graph draws into: textured quads, clip rectangles and ordered custom commands.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

#include <functional>

namespace engine {

class Texture;

// One quad in world design points. Corners are bottom-left, bottom-right, top-left, top-right;
// texture coordinates run 0..1 with v = 0 at the top row of the image.
struct TexturedQuad {
    Vec2 positions[4];
    Vec2 texCoords[4];
    Color4B color; // tint and opacity, not premultiplied
};

// The scene graph only ever sees this interface; the SDL renderer implements it and batches
// consecutive quads of one texture into one draw call. Tests use a recording implementation.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame(const Color4B& clearColor) = 0;
    virtual void endFrame() = 0; // flushes and presents

    // texture == nullptr draws a solid-colour quad.
    virtual void drawQuad(Texture* texture, const TexturedQuad& quad) = 0;
    // Clip rectangles nest: each one is intersected with the one around it.
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;
    // Runs after every quad queued before it has been drawn, before any queued after it.
    virtual void addCommand(std::function<void()> command) = 0;
};

} // namespace engine
