// A screen built around one scroll layer, zoom limits fitted to the window.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "game/room/ScrollLayer.h"
#include "game/room/ScrollLayerDelegate.h"

// Owns a scroll layer and acts as the delegate for its touches. The scroll layer is created in
// init, so getScrollLayer returns null until then. Both touch handlers are defaults without
// effect, which a subclass overrides to react to presses and clicks.
class ScrollScene : public engine::Layer, public ScrollLayerDelegate {
public:
    static ScrollScene* create(const engine::Size& size);
    using engine::Layer::init;
    virtual bool init(const engine::Size& size);
    virtual ScrollLayer* getScrollLayer() const { return scrollLayer_.get(); }
    bool scrollLayerTouchDown(const engine::Vec2& screenPoint, const engine::Vec2& layerPoint) override { return true; }
    void scrollLayerClicked(const engine::Vec2& screenPoint, const engine::Vec2& layerPoint) override {}

    void addChildToScrollLayer(engine::Node* node, int localZOrder = 0);
    engine::Size getContentSizeOfScrollLayer() const;

protected:
    engine::RefPtr<ScrollLayer> scrollLayer_;
};
