// A layer filled with one colour at its own opacity.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {

// Its opacity never cascades to its children: fading a dimming backdrop leaves the dialog on
// it untouched.
class LayerColor : public Layer {
public:
    LayerColor() = default;
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setCascadeOpacityEnabled(bool enabled) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
};

} // namespace engine
