// Instant actions.
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

// Applies one change to the target, or calls one function, whenever update runs; the progress
// argument is ignored. The node actions do nothing without a target. Clones are rebuilt through
// create from the stored parameters and carry no target over.
Show* Show::create()
{
    auto* action = new Show();
    action->autorelease();
    return action;
}

Show* Show::clone() const
{
    return create();
}

void Show::update(float)
{
    if (target_) target_->setVisible(true);
}

Hide* Hide::create()
{
    auto* action = new Hide();
    action->autorelease();
    return action;
}

Hide* Hide::clone() const
{
    return create();
}

void Hide::update(float)
{
    if (target_) target_->setVisible(false);
}

Place* Place::create(const Vec2& position)
{
    auto* action = new Place();
    action->position_ = position;
    action->autorelease();
    return action;
}

Place* Place::clone() const
{
    return create(position_);
}

void Place::update(float)
{
    if (target_) target_->setPosition(position_);
}

CallFunc* CallFunc::create(std::function<void()> function)
{
    auto* action = new CallFunc();
    action->function_ = std::move(function);
    action->autorelease();
    return action;
}

// Copies the stored function: values it captured are duplicated, while captured pointers still
// lead to the same objects.
CallFunc* CallFunc::clone() const
{
    return create(function_);
}

void CallFunc::update(float)
{
    if (!function_) return;
    // The function may stop the sequence that owns this action; keep it alive for the call.
    auto function = function_;
    // Calls the local copy because function_ dies with the action; the copy and its captures last
    // until the call returns.
    function();
}

} // namespace engine
