// Where a scrolled container sits inside its view: dragging, bounce, inertia and animated scrolls.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/ui/LayoutData.h"

namespace engine::ui {

// The offset is the position of the inner container's bottom-left corner in the view: it runs
// from (view − inner) up to 0 on each axis that scrolls. Time is in seconds.
class ScrollMotion {
public:
    void setSizes(Size view, Size inner);
    Size getViewSize() const { return view_; }
    Size getInnerSize() const { return inner_; }
    void setDirection(ScrollDirection direction) { direction_ = direction; }
    ScrollDirection getDirection() const { return direction_; }
    void setBounce(bool bounce) { bounce_ = bounce; }
    bool isBounceEnabled() const { return bounce_; }

    Vec2 minOffset() const;
    Vec2 maxOffset() const { return {0, 0}; }
    Vec2 clamp(Vec2 offset) const;
    bool isOutOfRange() const { return clamp(offset_) != offset_; }

    Vec2 getOffset() const { return offset_; }
    // Jumps without animation; clamped to the valid range. Stops any motion.
    void jumpTo(Vec2 offset);
    // Moves to `offset` (clamped) over `seconds`, easing out. 0 seconds jumps.
    void scrollTo(Vec2 offset, float seconds);

    void beginDrag();
    // A touch moved by `delta` over `dt` seconds.
    void dragBy(Vec2 delta, float dt);
    void endDrag();
    bool isDragging() const { return dragging_; }
    bool isMoving() const { return animating_ || inertia_; }

    // Advances animations and inertia; returns true when the offset changed.
    bool update(float dt);

private:
    Vec2 axisMask(Vec2 v) const;

    Size view_, inner_;
    ScrollDirection direction_ = ScrollDirection::Vertical;
    bool bounce_ = true;
    Vec2 offset_;
    bool dragging_ = false;
    Vec2 velocity_;
    bool inertia_ = false;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0, animDuration_ = 0;
};

} // namespace engine::ui
