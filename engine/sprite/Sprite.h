// A node showing a texture or a sprite frame, with flips, tint and opacity.
#pragma once

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/sprite/SpriteFrame.h"

#include <string>

namespace engine {

// The anchor starts at the centre. The content size is the frame's untrimmed size; a trimmed
// frame is drawn at its offset inside it. Colour and opacity are the displayed ones.
class Sprite : public Node {
public:
    static Sprite* create();
    // nullptr when the file is missing or does not decode.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The frame of that name in the sprite-frame cache; nullptr when there is none.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithTexture(Texture* texture);
    virtual bool initWithTexture(Texture* texture, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows the whole texture (nullptr shows nothing).
    virtual void setTexture(Texture* texture);
    void setTexture(const std::string& filename);
    Texture* getTexture() const { return texture_.get(); }
    // The part of the texture shown, in pixels from its top-left; sets the content size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    // A frame of what is shown now.
    SpriteFrame* getSpriteFrame() const;

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

} // namespace engine
