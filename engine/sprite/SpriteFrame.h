// A rectangle of a texture that a sprite shows, possibly trimmed or rotated in its atlas.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

#include <string>

namespace engine {

class SpriteFrame : public Ref {
public:
    // The whole of a file's texture, or `rect` (pixels, top-left origin) of it.
    static SpriteFrame* create(const std::string& filename);
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    // An atlas entry: `rotated` frames are stored turned 90° clockwise in the texture (so
    // `rect` has width and height swapped there); `offset` moves the trimmed image from the
    // centre of the untrimmed `originalSize`.
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);

    SpriteFrame() = default;
    bool init() { return true; }
    bool initWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    Texture* getTexture() const { return texture_.get(); }
    // The frame's pixels in the texture, as drawn (unrotated width and height).
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

} // namespace engine
