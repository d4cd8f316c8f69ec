// The pannable, pinch-zoomable layer every room is shown in.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/Layer.h"

class ScrollLayerDelegate;

// Placed by its bottom-left corner and scaled about its centre. One finger pans within the
// move area, two fingers in one event pinch-zoom within [minimum, maximum]; a touch that did
// not move is a click. The move area is where the position keeps the content covering the
// screen at the current zoom; on an axis where the content is smaller than the screen the
// position centres it.
class ScrollLayer : public engine::Layer {
public:
    static ScrollLayer* create(const engine::Size& size);
    ~ScrollLayer() override;
    using engine::Layer::init; // the layer's own init stays callable beside this one
    bool init(const engine::Size& size);

    void setMinScale(float scale) { minScale_ = scale; }
    float getMinScale() const { return minScale_; }
    void setMaxScale(float scale) { maxScale_ = scale; }
    float getMaxScale() const { return maxScale_; }
    void setZoomScale(float zoom);
    // Recomputes the move area for the current zoom and brings the position into it.
    void resetMoveArea();
    // The layer point at the centre of the screen.
    engine::Vec2 getCenterPoint() const;

    void setDelegate(ScrollLayerDelegate* delegate) { delegate_ = delegate; }
    ScrollLayerDelegate* getDelegate() const { return delegate_; }
    const engine::Rect& getMoveArea() const { return moveArea_; }
    const engine::Vec2& getCentrePosition() const { return centrePosition_; }

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    // A cancellation ends the gesture like a lift, without a click.
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);

private:
    engine::Vec2 clampIntoMoveArea(const engine::Vec2& p) const;
    void endGesture(const std::vector<engine::Touch*>& touches, bool cancelled);

    float minScale_ = 0.75f;
    float maxScale_ = 0.75f;
    engine::Size visibleSize_;
    engine::Size baseOffset_;
    engine::Vec2 centrePosition_;
    engine::Rect baseArea_, moveArea_;
    int touchCount_ = 0;
    bool moved_ = false;
    bool hasPrevious_ = false;
    engine::Vec2 previous_;
    float startDistance_ = 0;
    engine::Vec2 startPosition_;
    float startZoom_ = 1;
    engine::Vec2 lastPosition_;
    ScrollLayerDelegate* delegate_ = nullptr;
    engine::RefPtr<engine::EventListenerTouchAllAtOnce> listener_;
};
