// The receiver of a scroll layer's touch-downs and clicks.
#pragma once

#include "engine/base/Geometry.h"

// Screen points are world (design) points; layer points are the same point in the scroll
// layer's own space, zoom and position undone.
class ScrollLayerDelegate {
public:
    virtual ~ScrollLayerDelegate() = default;
    // The layer goes on with the gesture whatever the answer.
    virtual bool scrollLayerTouchDown(const engine::Vec2& screenPoint, const engine::Vec2& layerPoint) { return true; }
    virtual void scrollLayerClicked(const engine::Vec2& screenPoint, const engine::Vec2& layerPoint) {}
};
