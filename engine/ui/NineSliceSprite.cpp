// NineSliceSprite set-up and drawing.
#include "engine/ui/NineSliceSprite.h"

namespace engine::ui {

namespace {

// Builds autoreleased sprites from a file or a sprite frame and paints them as nine slices over
// the content size. Both create methods load a Picture and pass it to make, which gives nullptr
// when the picture is invalid or set-up fails. The content size starts as the picture's own, so
// resizing the node is what stretches it.
NineSliceSprite* make(const Picture& picture, const Rect& capInsets)
{
    if (!picture.valid()) return nullptr;
    auto* sprite = new NineSliceSprite();
    if (!sprite->initWithPicture(picture, capInsets)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& capInsets)
{
    return make(loadPicture(file, TextureResType::LOCAL), capInsets);
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    return make(loadPicture(name, TextureResType::PLIST), capInsets);
}

bool NineSliceSprite::init()
{
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool NineSliceSprite::initWithPicture(const Picture& picture, const Rect& capInsets)
{
    if (!init()) return false;
    picture_ = picture;
    // picture_ has to be set first, because the default insets are worked out from its size.
    setCapInsets(capInsets);
    setContentSize(picture.size());
    return true;
}

void NineSliceSprite::setCapInsets(const Rect& capInsets)
{
    // Without a positive size or a shifted origin the default below applies: a 90 by 60 picture
    // gets its centre at (30, 20), 30 by 20 large.
    if (capInsets.size.width > 0 || capInsets.size.height > 0 || capInsets.origin != Vec2::ZERO) {
        capInsets_ = capInsets;
        return;
    }
    Size s = picture_.size();
    capInsets_ = Rect(s.width / 3, s.height / 3, s.width / 3, s.height / 3);
}

void NineSliceSprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    paintStretched(renderer, nodeToWorld, picture_, getContentSize(),
                   Color4B(getDisplayedColor(), getDisplayedOpacity()), capInsets_);
}

} // namespace engine::ui
