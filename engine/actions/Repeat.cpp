// Repeat and RepeatForever.
#include "engine/actions/Repeat.h"

#include <algorithm>

namespace engine {

// Runs an inner action again and again by restarting it on the same target. Repeat has a fixed
// total duration and turns its progress into a round number and a position within that round;
// RepeatForever steps the inner action directly and restarts it when done. Both return nullptr for
// a null action, and Repeat treats 0 times as 1.
Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    if (!action) return nullptr;
    auto* repeat = new Repeat();
    repeat->inner_ = action;
    repeat->times_ = std::max(1u, times);
    repeat->initWithDuration(action->getDuration() * static_cast<float>(repeat->times_));
    repeat->autorelease();
    return repeat;
}

Repeat* Repeat::clone() const
{
    return create(inner_->clone(), times_);
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    inner_->startWithTarget(target);
}

void Repeat::stop()
{
    // After the last round update has already stopped the inner action, so it is not stopped a
    // second time.
    if (completed_ < times_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t)
{
    // A callback in the inner action may drop the last outside reference to this repeat.
    RefPtr<Repeat> self(this);
    float total = (t >= 1.0f ? 1.0f : std::clamp(t, 0.0f, 1.0f)) * static_cast<float>(times_);
    // Finishes every round the time has passed, even several in one step. With times_ = 3 and t =
    // 0.5 the total is 1.5: round one gets update(1) and stop, the second starts, and the line
    // after the loop gives it 0.5.
    while (target_ && completed_ < times_ && total >= static_cast<float>(completed_ + 1)) {
        inner_->update(1.0f);
        if (!target_) return;
        if (inner_->getTarget()) inner_->stop();
        ++completed_;
        if (completed_ < times_) inner_->startWithTarget(target_);
    }
    if (target_ && completed_ < times_) inner_->update(total - static_cast<float>(completed_));
}

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (!action) return nullptr;
    auto* repeat = new RepeatForever();
    repeat->inner_ = action;
    repeat->initWithDuration(action->getDuration());
    repeat->autorelease();
    return repeat;
}

RepeatForever* RepeatForever::clone() const
{
    return create(inner_->clone());
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop()
{
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt)
{
    RefPtr<RepeatForever> self(this);
    inner_->step(dt);
    // A bounded number of rounds per frame keeps a zero-length inner action from spinning.
    for (int round = 0; round < 64 && target_ && inner_->isDone(); ++round) {
        // Read before the restart, which begins a new run. An inner action of 1 second at 1.25
        // elapsed passes 0.25 to the next round, so the rhythm does not drift with the frame rate.
        float overflow = inner_->getElapsed() - inner_->getDuration();
        inner_->startWithTarget(target_);
        if (overflow <= 0 || inner_->getDuration() <= 0) break;
        inner_->step(overflow);
    }
}

} // namespace engine
