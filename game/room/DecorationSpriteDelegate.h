// The receiver of a decoration sprite's taps and drags (normally the room scene).
#pragma once

#include "engine/base/Geometry.h"

class DecorationSprite;

// Points are in the sprite's node space.
class DecorationSpriteDelegate {
public:
    virtual ~DecorationSpriteDelegate() = default;
    virtual void onDecorationSpriteClicked(DecorationSprite* sprite, const engine::Vec2& point) {}
    virtual void onDecorationSpriteMoveBegin(DecorationSprite* sprite, const engine::Vec2& point) {}
    virtual void onDecorationSpriteMoving(DecorationSprite* sprite, const engine::Vec2& previousPoint,
                                          const engine::Vec2& point) {}
    virtual void onDecorationSpriteMoveEnd(DecorationSprite* sprite, const engine::Vec2& point) {}
};
