// Property tweens.
#include "engine/actions/IntervalActions.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Changes node properties over time: startWithTarget records the current value, then update(t)
// writes start plus change times t. Values are computed from the recorded start rather than added
// up per frame, so rounding does not pile up and a repeated update is harmless. The create
// functions set duration and end values and finish through this helper, which leaves ownership to
// the autorelease pool. Clones copy those settings but not the recorded start.
template <typename T>
T* autoreleased(T* action)
{
    action->autorelease();
    return action;
}
} // namespace

// ---- MoveBy / MoveTo ----

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->delta_ = delta;
    return autoreleased(action);
}

MoveBy* MoveBy::clone() const
{
    return create(duration_, delta_);
}

// The start is read here rather than in create, so a move that follows another in a sequence
// continues from where the node then stands.
void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Sets an absolute position: from (10, 0) with delta (100, 0), t = 0.25 gives (35, 0). Position
// changes made elsewhere during the move are overwritten.
void MoveBy::update(float t)
{
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->end_ = position;
    return autoreleased(action);
}

MoveTo* MoveTo::clone() const
{
    return create(duration_, end_);
}

// The base call must come first because it fills start_. The delta is worked out again on every
// start, so a repeated MoveTo whose node is already at the end does not move.
void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
}

// ---- RotateBy / RotateTo ----

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->delta_ = deltaAngle;
    return autoreleased(action);
}

RotateBy* RotateBy::clone() const
{
    return create(duration_, delta_);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t)
{
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateTo* RotateTo::create(float duration, float angle)
{
    auto* action = new RotateTo();
    action->initWithDuration(duration);
    action->end_ = angle;
    return autoreleased(action);
}

RotateTo* RotateTo::clone() const
{
    return create(duration_, end_);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // fmod keeps the sign and brings the difference strictly between -360 and 360; one correction
    // then brings it within -180 to 180. From 350 to 10 the difference is -340, which becomes +20,
    // so the node turns forward to 370 instead of back through 340 degrees. A difference of
    // exactly 180 keeps its sign.
    float diff = std::fmod(end_ - start_, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    delta_ = diff;
}

// ---- ScaleTo ----

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    auto* action = new ScaleTo();
    action->initWithDuration(duration);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return autoreleased(action);
}

ScaleTo* ScaleTo::clone() const
{
    return create(duration_, endX_, endY_);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

// Each axis moves from its own start, so a node with unequal scales reaches the end values on both
// axes at the same time.
void ScaleTo::update(float t)
{
    if (!target_) return;
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

// ---- fades ----

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    auto* action = new FadeTo();
    action->initWithDuration(duration);
    action->end_ = opacity;
    return autoreleased(action);
}

FadeTo* FadeTo::clone() const
{
    return create(duration_, end_);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (!target_) return;
    float value = start_ + (static_cast<float>(end_) - start_) * t;
    // Rounds to the nearest step, then clamps, because an overshooting ease can pass t above 1.
    // Fading 0 to 255 at t = 1.35 gives about 344, which would wrap round in uint8_t.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

// Fades from the opacity the node has at the start, not from 0, so a node that is already opaque
// shows no change.
FadeIn* FadeIn::create(float duration)
{
    auto* action = new FadeIn();
    action->initWithDuration(duration);
    action->end_ = 255;
    return autoreleased(action);
}

FadeIn* FadeIn::clone() const
{
    return create(duration_);
}

FadeOut* FadeOut::create(float duration)
{
    auto* action = new FadeOut();
    action->initWithDuration(duration);
    action->end_ = 0;
    return autoreleased(action);
}

FadeOut* FadeOut::clone() const
{
    return create(duration_);
}

// ---- Blink ----

Blink* Blink::create(float duration, int times)
{
    auto* action = new Blink();
    action->initWithDuration(duration);
    // At least one blink, since update divides by times_.
    action->times_ = std::max(1, times);
    return autoreleased(action);
}

Blink* Blink::clone() const
{
    return create(duration_, times_);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t)
{
    if (!target_) return;
    // The end is handled apart because the remainder below can be 0 at t = 1, which would leave
    // the node hidden.
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / static_cast<float>(times_);
    float within = std::fmod(t, slice);
    // Each slice is hidden in its first half and visible in its second. With times_ = 2 a slice is
    // 0.5: t = 0.1 hides the node, t = 0.3 shows it, and t = 0.5 begins the next slice hidden.
    target_->setVisible(within > slice / 2);
}

// Covers a blink cut short in a hidden half. The restore comes before the base stop because it
// needs target_.
void Blink::stop()
{
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// ---- DelayTime ----

DelayTime* DelayTime::create(float duration)
{
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    return autoreleased(action);
}

DelayTime* DelayTime::clone() const
{
    return create(duration_);
}

} // namespace engine
