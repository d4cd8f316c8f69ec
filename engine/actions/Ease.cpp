// Ease curves.
#include "engine/actions/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {

// Bends the progress of a wrapped interval action: update(t) hands ease(t) to the inner action,
// which starts and stops with the wrapper and lends it its duration. A null action fails init
// before inner_ is set, so create returns nullptr. Clones wrap a clone of the inner action.
bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action) return false;
    inner_ = action;
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop()
{
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t)
{
    inner_->update(ease(t));
}

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action)
{
    auto* ease = new EaseExponentialOut();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseExponentialOut* EaseExponentialOut::clone() const
{
    return create(inner_->clone());
}

float EaseExponentialOut::ease(float t) const
{
    // At t = 1 the formula would still be 1/1024 short, so the end is pinned to 1. Halfway it
    // gives 1 - 2^(-5) = 0.96875.
    return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period)
{
    auto* ease = new EaseElasticOut();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->period_ = period > 0 ? period : 0.3f;
    ease->autorelease();
    return ease;
}

EaseElasticOut* EaseElasticOut::clone() const
{
    return create(inner_->clone(), period_);
}

float EaseElasticOut::ease(float t) const
{
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    float shift = period_ / 4;
    // The quarter-period shift makes the sine -1 at t = 0, so the curve starts at 0. With period
    // 0.3, t = 0.15 gives about 1.35, so the inner action must accept progress above 1.
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * 2 * std::numbers::pi_v<float> / period_) + 1;
}

} // namespace engine
