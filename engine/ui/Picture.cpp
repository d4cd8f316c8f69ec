// Loading and painting pictures as textured quads.
#include "engine/ui/Picture.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/QuadCorners.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/NineSliceGeometry.h"

namespace engine::ui {

// Loads pictures by name and paints them as textured quads. loadPicture yields a texture with the
// rectangle to draw from it, or an empty Picture, which the paint functions skip. paintStretched
// cuts a picture into patches and hands each to paintPicture, which turns picture pixels into
// texture pixels and issues the quad.
Picture loadPicture(const std::string& name, TextureResType type)
{
    if (name.empty()) return {};
    if (type == TextureResType::PLIST) {
        SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
        if (!frame || !frame->getTexture()) return {};
        return {frame->getTexture(), frame->getRect()};
    }
    // Resolved here as well, so that a name found through the search paths always loads.
    std::string full = FileUtils::getInstance()->fullPathForFilename(name);
    // A name that does not resolve is still tried as it stands.
    Texture* texture = TextureCache::getInstance().addImage(full.empty() ? name : full);
    if (!texture) return {};
    return {texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()))};
}

void paintPicture(Renderer& renderer, const AffineTransform& nodeToWorld, const Picture& picture,
                  const Rect& destination, Color4B color, std::optional<Rect> source)
{
    if (!picture.valid() || destination.size.width <= 0 || destination.size.height <= 0) return;
    // source counts from the picture's corner, not the texture's: in a frame at (100, 40), a
    // source at (10, 5) starts at texture pixel (110, 45).
    Rect src = source ? Rect(picture.rect.origin + source->origin, source->size) : picture.rect;
    float tw = float(picture.texture->getPixelsWide()), th = float(picture.texture->getPixelsHigh());
    if (tw <= 0 || th <= 0) return;
    TexturedQuad quad;
    setQuadPositions(quad, nodeToWorld, destination);
    setUprightTexCoords(quad.texCoords, src, tw, th);
    quad.color = color;
    renderer.drawQuad(picture.texture.get(), quad);
}

void paintStretched(Renderer& renderer, const AffineTransform& nodeToWorld, const Picture& picture,
                    const Size& size, Color4B color, const std::optional<Rect>& capInsets)
{
    if (!picture.valid()) return;
    if (!capInsets) {
        paintPicture(renderer, nodeToWorld, picture, Rect(Vec2::ZERO, size), color);
        return;
    }
    // A 90-pixel-wide picture with its centre from 30 to 60, drawn 200 wide, gets columns of 30,
    // 140 and 30.
    for (const NineSlicePatch& patch : nineSlicePatches(picture.size(), *capInsets, size))
        paintPicture(renderer, nodeToWorld, picture, patch.destination, color, patch.source);
}

void paintColor(Renderer& renderer, const AffineTransform& nodeToWorld, const Rect& destination, Color4B color)
{
    if (color.a == 0) return;
    TexturedQuad quad;
    setQuadPositions(quad, nodeToWorld, destination);
    quad.color = color;
    // The null texture makes this a plain coloured quad, so no texture coordinates are set.
    renderer.drawQuad(nullptr, quad);
}

Color4B displayedColor(const Color3B& color, uint8_t opacity) { return Color4B(color, opacity); }

} // namespace engine::ui
