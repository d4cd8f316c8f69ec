// Spawn: every action gets the share of the time its own duration covers.
#include "engine/actions/Spawn.h"

#include <algorithm>

namespace engine {

// Starts all its actions together and lasts as long as the longest. update turns its own progress
// into seconds and then into progress for each action, so a shorter one gets its final update(1)
// and stop early while the others go on. Null entries are skipped, and an empty spawn has duration
// 0.
Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions)
{
    auto* spawn = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        spawn->actions_.emplace_back(action);
        longest = std::max(longest, action->getDuration());
    }
    spawn->initWithDuration(longest);
    spawn->autorelease();
    return spawn;
}

Spawn* Spawn::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    for (const auto& action : actions_) copies.push_back(action->clone());
    return createWithVector(copies);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Reset before any action starts, so that a stop called from one of those starts finds a flag
    // for each action.
    finished_.assign(actions_.size(), false);
    for (auto& action : actions_) {
        action->startWithTarget(target);
        if (!target_) return;
    }
}

void Spawn::stop()
{
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // Actions that have finished, or have no target because they were not started yet, are
        // passed over.
        if (i < finished_.size() && !finished_[i] && actions_[i]->getTarget()) actions_[i]->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    RefPtr<Spawn> self(this);
    float now = (t >= 1.0f ? 1.0f : std::clamp(t, 0.0f, 1.0f)) * duration_;
    for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        RefPtr<FiniteTimeAction> action = actions_[i];
        float duration = action->getDuration();
        // With durations 1 and 2, t = 0.5 gives now = 1: the first action finishes and the second
        // gets 0.5. The other branch runs only when duration exceeds now, so it does not divide by
        // zero.
        if (now >= duration) {
            finished_[i] = true;
            action->update(1.0f);
            if (target_ && action->getTarget()) action->stop();
        } else {
            action->update(now / duration);
        }
    }
}

} // namespace engine
