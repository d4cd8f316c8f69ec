// Sprite set-up and its one quad.
#include "engine/sprite/Sprite.h"

#include "engine/render/QuadCorners.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"


namespace engine {

namespace {

// Builds sprites from a file, a texture or a sprite frame and draws each as one quad. Creation
// from a source ends in make, which returns an autoreleased sprite, or null after deleting it when
// the chosen init fails. The texture, its region, the turned flag, the trim offset and the content
// size together describe the image; replacing the texture or frame sets them as a group, and draw
// derives corners and texture coordinates from them on each call.
template <typename... Args>
Sprite* make(bool (Sprite::*init)(Args...), Args... args)
{
    auto* sprite = new Sprite();
    if (!(sprite->*init)(args...)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

Sprite::Sprite()
{
    setAnchorPoint({0.5f, 0.5f});
}

Sprite* Sprite::create()
{
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& filename)
{
    return make<const std::string&>(&Sprite::initWithFile, filename);
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    Texture* texture = TextureCache::getInstance().addImage(filename);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture* texture)
{
    // Spelling out the argument types selects the one-argument overload of initWithTexture.
    return make<Texture*>(&Sprite::initWithTexture, texture);
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect)
{
    return make<Texture*, const Rect&>(&Sprite::initWithTexture, texture, rect);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    return make<SpriteFrame*>(&Sprite::initWithSpriteFrame, frame);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

bool Sprite::init()
{
    return Node::init();
}

bool Sprite::initWithFile(const std::string& filename)
{
    Texture* texture = TextureCache::getInstance().addImage(filename);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture* texture)
{
    return texture && initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect)
{
    if (!texture || !Node::init()) return false;
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame || !Node::init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture* texture)
{
    texture_ = texture;
    // Clears what an earlier sprite frame may have left, as its turn and trim offset do not apply
    // to a whole texture.
    rotated_ = false;
    offset_ = Vec2::ZERO;
    setTextureRect(texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void Sprite::setTexture(const std::string& filename)
{
    setTexture(TextureCache::getInstance().addImage(filename));
}

void Sprite::setTextureRect(const Rect& rect)
{
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame) return;
    texture_ = frame->getTexture();
    rect_ = frame->getRect();
    rotated_ = frame->isRotated();
    offset_ = frame->getOffset();
    // Takes the untrimmed size, so the anchor stays put when frames with different trims but equal
    // original sizes are swapped.
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name)
{
    setSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    if (!texture_) return nullptr;
    // Describes the current fields, so later changes to the texture or region show in the result;
    // the flips are not included.
    return SpriteFrame::createWithTexture(texture_, rect_, rotated_, offset_, getContentSize());
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    const Size& content = getContentSize();
    // The image inside the content box, centred and moved by the trim offset (y up).
    float x0 = (content.width - rect_.size.width) / 2 + offset_.x;
    // Along x, a region 60 wide in content 100 wide with offset 5 gives x0 = 20 + 5 = 25 and x1 =
    // 85.
    float y0 = (content.height - rect_.size.height) / 2 + offset_.y;
    float x1 = x0 + rect_.size.width, y1 = y0 + rect_.size.height;
    // Mirrors the box within the content, so an uneven trim changes sides: 25 to 85 of 100 becomes
    // 15 to 75. The swap keeps x0 the smaller value.
    if (flippedX_) { float a = content.width - x1, b = content.width - x0; x0 = a; x1 = b; }
    if (flippedY_) { float a = content.height - y1, b = content.height - y0; y0 = a; y1 = b; }

    float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    // Corners bottom-left, bottom-right, top-left, top-right of the image as shown.
    TexturedQuad quad;
    Vec2 (&uv)[4] = quad.texCoords;
    if (!rotated_) {
        setUprightTexCoords(uv, rect_, tw, th);
    } else {
        // Stored turned 90° clockwise: the shown top-left is the stored top-right.
        float left = rect_.origin.x / tw, top = rect_.origin.y / th;
        // rect_ keeps the upright size, so in the texture its height runs along x and its width
        // along y: an image of 60 by 40 covers 40 by 60 pixels there.
        float right = (rect_.origin.x + rect_.size.height) / tw, bottom = (rect_.origin.y + rect_.size.width) / th;
        uv[0] = {left, top};
        uv[1] = {left, bottom};
        uv[2] = {right, top};
        uv[3] = {right, bottom};
    }
    // The box above moved without turning over, so the picture itself is mirrored here, through
    // its texture coordinates.
    if (flippedX_) flipCornersX(uv);
    if (flippedY_) flipCornersY(uv);

    setQuadPositions(quad, nodeToWorld, {x0, y0}, {x1, y1});
    quad.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    renderer.drawQuad(texture_.get(), quad);
}

} // namespace engine
