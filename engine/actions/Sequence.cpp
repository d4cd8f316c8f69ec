// Sequence: each step is started when the time reaches it and finished (update(1), stop)
// before the next one starts, so instant steps at a boundary run exactly once.
#include "engine/actions/Sequence.h"

#include <algorithm>

namespace engine {

// Lays its actions end to end on one time line and keeps a cursor, current_, on the step being
// run. update turns progress into seconds, finishes the steps whose end has passed and gives the
// current one its share. startWithTarget only rewinds the cursor; a step starts when update
// reaches it, so it sees the node as earlier steps left it.
Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions)
{
    auto* sequence = new Sequence();
    float total = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        sequence->actions_.emplace_back(action);
        // Start time of the step, parallel to actions_. Durations 1, 0 and 2 give starts 0, 1 and
        // 1 and a total of 3.
        sequence->starts_.push_back(total);
        total += action->getDuration();
    }
    sequence->initWithDuration(total);
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::clone() const
{
    std::vector<FiniteTimeAction*> copies;
    for (const auto& action : actions_) copies.push_back(action->clone());
    return createWithVector(copies);
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop()
{
    if (current_ < actions_.size() && currentStarted_) {
        // Holds the step while it stops, and clears the flag first so that a nested stop does not
        // stop it again.
        RefPtr<FiniteTimeAction> action = actions_[current_];
        currentStarted_ = false;
        if (action->getTarget()) action->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    RefPtr<Sequence> self(this);
    float now = std::clamp(t, 0.0f, 1.0f) * duration_;
    if (t >= 1.0f) now = duration_;
    while (target_ && current_ < actions_.size()) {
        RefPtr<FiniteTimeAction> action = actions_[current_];
        if (!currentStarted_) {
            if (now < starts_[current_]) break;
            currentStarted_ = true;
            action->startWithTarget(target_);
            if (!target_) return;
        }
        float duration = action->getDuration();
        float end = starts_[current_] + duration;
        // With durations 1, 0 and 2 and now = 1, the first step finishes, the instant one starts
        // and finishes in the same pass, and the third starts with progress 0. A long frame thus
        // runs every skipped step in order.
        if (now >= end) {
            action->update(1.0f);
            if (!target_) return; // the step stopped this sequence
            if (action->getTarget()) action->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        action->update(duration > 0 ? (now - starts_[current_]) / duration : 1.0f);
        break;
    }
}

} // namespace engine
