// Start, stop and stepping shared by every action.
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target)
{
    target_ = target;
    originalTarget_ = target;
}

// The original target is left in place, so getOriginalTarget() still answers after the stop.
void Action::stop()
{
    target_ = nullptr;
}

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float)
{
    done_ = true;
    update(1.0f);
}

bool ActionInterval::initWithDuration(float duration)
{
    duration_ = std::max(0.0f, duration);
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt)
{
    elapsed_ += dt;
    // Asking isDone() first makes the last step land on exactly 1 and keeps a zero duration from
    // dividing: 0 + 0.00001 >= 0 gives t = 1.
    float t = isDone() ? 1.0f : elapsed_ / duration_;
    update(t);
}

} // namespace engine
