// Sprite frames from files and textures.
#include "engine/sprite/SpriteFrame.h"

#include "engine/render/TextureCache.h"

namespace engine {

// Makes autoreleased frames that tie a texture to a rectangle of it. The file versions get their
// texture from the texture cache, and the short texture version fills in no rotation, no offset
// and an untrimmed size equal to the rectangle. All of them end in the long createWithTexture,
// where initWithTexture refuses a null texture.
SpriteFrame* SpriteFrame::create(const std::string& filename)
{
    Texture* texture = TextureCache::getInstance().addImage(filename);
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect)
{
    Texture* texture = TextureCache::getInstance().addImage(filename);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect)
{
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize)
{
    auto* frame = new SpriteFrame();
    if (!frame->initWithTexture(texture, rect, rotated, offset, originalSize)) {
        // Nothing else holds the frame yet, so it can be deleted directly; once autorelease() has
        // run, its creation reference belongs to the pool.
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool SpriteFrame::initWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize)
{
    if (!texture) return false;
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

} // namespace engine
