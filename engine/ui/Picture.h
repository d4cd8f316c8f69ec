// A picture to draw: a texture and the rectangle of it that holds the image, and its painting.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

#include <optional>
#include <string>

namespace engine {
class Renderer;
}

namespace engine::ui {

enum class TextureResType { LOCAL, PLIST };

struct Picture {
    RefPtr<Texture> texture;
    Rect rect; // texture pixels, origin at the top-left
    bool valid() const { return texture && rect.size.width > 0 && rect.size.height > 0; }
    Size size() const { return rect.size; }
};

// A file through the texture cache, or a frame of the sprite-frame cache. Empty when missing.
Picture loadPicture(const std::string& name, TextureResType type);

// Draws `picture` (or the part `source` of it, in the picture's own pixels, top-left origin)
// over `destination` (local points, y up) with `nodeToWorld`.
void paintPicture(Renderer& renderer, const AffineTransform& nodeToWorld, const Picture& picture,
                  const Rect& destination, Color4B color, std::optional<Rect> source = std::nullopt);

// Draws `picture` over `size`, nine-sliced when `capInsets` is given.
void paintStretched(Renderer& renderer, const AffineTransform& nodeToWorld, const Picture& picture,
                    const Size& size, Color4B color, const std::optional<Rect>& capInsets);

// A solid rectangle.
void paintColor(Renderer& renderer, const AffineTransform& nodeToWorld, const Rect& destination, Color4B color);

// The colour a node draws with: its displayed colour and opacity.
Color4B displayedColor(const Color3B& color, uint8_t opacity);

} // namespace engine::ui
