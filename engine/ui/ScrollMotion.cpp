// Scroll offset dynamics: rubber-band overscroll while dragging, then settle or glide.
#include "engine/ui/ScrollMotion.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

// Keeps the offset of a container inside its view and moves it over time. A drag runs beginDrag,
// dragBy and endDrag; endDrag can then start an animated return from overscroll or let the last
// velocity glide on. update advances the animation or, without one, the glide. clamp defines the
// valid range that the jumps, scrolls and drags work against.
constexpr float kOverscrollResistance = 0.5f; // a drag past the edge moves half as far
constexpr float kBounceBackSeconds = 0.3f;
constexpr float kFriction = 6.0f;            // velocity decays as e^(−k·t)
constexpr float kStopSpeed = 10.0f;          // points per second

} // namespace

void ScrollMotion::setSizes(Size view, Size inner)
{
    // Tested before the sizes are overwritten; while both are still zero, the next call counts as
    // the first.
    bool first = view_ == Size::ZERO && inner_ == Size::ZERO;
    view_ = view;
    inner_ = {std::max(inner.width, view.width), std::max(inner.height, view.height)};
    // A new container starts scrolled to its top-left, as lists read from the top.
    if (first) offset_ = {0, view_.height - inner_.height};
    offset_ = clamp(offset_);
}

Vec2 ScrollMotion::minOffset() const
{
    // A 400-high view on a 1000-high container that scrolls vertically gives a y of -600, where
    // the container's top shows.
    return axisMask({std::min(0.f, view_.width - inner_.width), std::min(0.f, view_.height - inner_.height)});
}

Vec2 ScrollMotion::axisMask(Vec2 v) const
{
    if (direction_ == ScrollDirection::Vertical) v.x = 0;
    // Pins the container's top edge to the view's top when only x scrolls; clamp sets its upper y
    // limit to the same value.
    if (direction_ == ScrollDirection::Horizontal) v.y = view_.height - inner_.height;
    return v;
}

Vec2 ScrollMotion::clamp(Vec2 offset) const
{
    Vec2 lo = minOffset();
    Vec2 hi = maxOffset();
    if (direction_ == ScrollDirection::Horizontal) hi.y = lo.y;
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

void ScrollMotion::jumpTo(Vec2 offset)
{
    offset_ = clamp(offset);
    animating_ = inertia_ = false;
    velocity_ = {};
}

void ScrollMotion::scrollTo(Vec2 offset, float seconds)
{
    // Also keeps a zero duration out of the division in update.
    if (seconds <= 0) {
        jumpTo(offset);
        return;
    }
    animFrom_ = offset_;
    animTo_ = clamp(offset);
    animTime_ = 0;
    animDuration_ = seconds;
    animating_ = true;
    inertia_ = false;
}

void ScrollMotion::beginDrag()
{
    dragging_ = true;
    animating_ = inertia_ = false;
    velocity_ = {};
}

void ScrollMotion::dragBy(Vec2 delta, float dt)
{
    if (!dragging_) return;
    if (direction_ == ScrollDirection::Vertical) delta.x = 0;
    if (direction_ == ScrollDirection::Horizontal) delta.y = 0;
    Vec2 next = offset_ + delta;
    if (!bounce_) {
        next = clamp(next);
    } else {
        // From offset -10, a move of 30 would reach 20; the part beyond 0 is halved, giving 10.
        Vec2 inside = clamp(next);
        next = inside + (next - inside) * kOverscrollResistance;
        // An already overscrolled container keeps its rubber band, not twice the resistance.
        if (isOutOfRange()) next = offset_ + delta * kOverscrollResistance;
    }
    if (dt > 0) {
        Vec2 instant = (next - offset_) / dt;
        // Averaging evens out jerky moves: a steady 600 points per second reads 300, then 450,
        // then 525.
        velocity_ = velocity_ * 0.5f + instant * 0.5f;
    }
    offset_ = next;
}

void ScrollMotion::endDrag()
{
    if (!dragging_) return;
    dragging_ = false;
    if (isOutOfRange()) {
        scrollTo(clamp(offset_), kBounceBackSeconds);
    } else if (velocity_.length() > kStopSpeed) {
        inertia_ = true;
    }
}

bool ScrollMotion::update(float dt)
{
    Vec2 before = offset_;
    if (animating_) {
        animTime_ += dt;
        float t = std::min(1.f, animTime_ / animDuration_);
        // Fast start, slow finish: at half the time, three quarters of the way is covered.
        float eased = 1 - (1 - t) * (1 - t);
        offset_ = animFrom_ + (animTo_ - animFrom_) * eased;
        if (t >= 1) animating_ = false;
    } else if (inertia_) {
        Vec2 next = offset_ + velocity_ * dt;
        Vec2 inside = clamp(next);
        if (inside != next) {
            // Gliding into an edge stops there.
            next = inside;
            inertia_ = false;
        }
        offset_ = next;
        // The decay depends on elapsed time, not on the number of frames; one step at 60 frames a
        // second keeps about 90 percent.
        velocity_ = velocity_ * std::exp(-kFriction * dt);
        if (velocity_.length() < kStopSpeed) inertia_ = false;
    }
    return offset_ != before;
}

} // namespace engine::ui
