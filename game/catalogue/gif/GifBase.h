// An engine sprite that plays a GIF: steps its frames by elapsed time, skipping long pauses.
#pragma once

#include "engine/sprite/Sprite.h"

#include <string>

class Bitmap;

class GifBase : public engine::Sprite {
public:
    using engine::Sprite::init;

    // Advances the animation by `milliseconds`.
    virtual void updateGif(int milliseconds) = 0;
    // The texture of frame `index` made from `bitmap`, cached under the frame's name.
    virtual engine::Texture* createTexture(Bitmap* bitmap, int index, bool useCache);
    virtual std::string getGifFrameName(int index) const;

    // The per-frame step once scheduled: a tick over a second (the game was paused) is skipped.
    void update(float dt) override;

    const std::string& getGifPath() const { return gifPath_; }

protected:
    std::string gifPath_;
};
