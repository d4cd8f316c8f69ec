// Loading and painting pictures as textured quads.
#include "engine/ui/Picture.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/NineSliceGeometry.h"

namespace engine::ui {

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
    Texture* texture = TextureCache::getInstance().addImage(full.empty() ? name : full);
    if (!texture) return {};
    return {texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()))};
}

void paintPicture(Renderer& renderer, const AffineTransform& nodeToWorld, const Picture& picture,
                  const Rect& destination, Color4B color, std::optional<Rect> source)
{
    if (!picture.valid() || destination.size.width <= 0 || destination.size.height <= 0) return;
    Rect src = source ? Rect(picture.rect.origin + source->origin, source->size) : picture.rect;
    float tw = float(picture.texture->getPixelsWide()), th = float(picture.texture->getPixelsHigh());
    if (tw <= 0 || th <= 0) return;
    float u0 = src.getMinX() / tw, u1 = src.getMaxX() / tw;
    float v0 = src.getMinY() / th, v1 = src.getMaxY() / th; // v0 is the top row
    TexturedQuad quad;
    quad.positions[0] = nodeToWorld.apply({destination.getMinX(), destination.getMinY()});
    quad.positions[1] = nodeToWorld.apply({destination.getMaxX(), destination.getMinY()});
    quad.positions[2] = nodeToWorld.apply({destination.getMinX(), destination.getMaxY()});
    quad.positions[3] = nodeToWorld.apply({destination.getMaxX(), destination.getMaxY()});
    quad.texCoords[0] = {u0, v1};
    quad.texCoords[1] = {u1, v1};
    quad.texCoords[2] = {u0, v0};
    quad.texCoords[3] = {u1, v0};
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
    for (const NineSlicePatch& patch : nineSlicePatches(picture.size(), *capInsets, size))
        paintPicture(renderer, nodeToWorld, picture, patch.destination, color, patch.source);
}

void paintColor(Renderer& renderer, const AffineTransform& nodeToWorld, const Rect& destination, Color4B color)
{
    if (color.a == 0) return;
    TexturedQuad quad;
    quad.positions[0] = nodeToWorld.apply({destination.getMinX(), destination.getMinY()});
    quad.positions[1] = nodeToWorld.apply({destination.getMaxX(), destination.getMinY()});
    quad.positions[2] = nodeToWorld.apply({destination.getMinX(), destination.getMaxY()});
    quad.positions[3] = nodeToWorld.apply({destination.getMaxX(), destination.getMaxY()});
    quad.color = color;
    renderer.drawQuad(nullptr, quad);
}

Color4B displayedColor(const Color3B& color, uint8_t opacity) { return Color4B(color, opacity); }

} // namespace engine::ui
