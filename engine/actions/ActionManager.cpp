// Action bookkeeping: removals during a step only flag the entry; the sweep follows the step.
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) return;
    for (const auto& entry : entries_) {
        // Dead entries don't count, so an action removed earlier in a step can be added again
        // before the sweep.
        if (!entry->dead && entry->action.get() == action) return; // already running
    }
    auto& state = targets_[target];
    if (!state) {
        state = std::make_shared<TargetState>();
        // The argument counts only for a target with no running actions; otherwise the target
        // keeps the pause state it has.
        state->paused = paused;
    }
    auto entry = std::make_shared<Entry>();
    entry->action = action;
    entry->target = target;
    state->entries.push_back(entry);
    entries_.push_back(entry);
    // Started last, when the entry is already registered, so a start that removes its own action
    // finds it.
    action->startWithTarget(target);
}

// Callers must pass a pointer that lives outside both lists, since the erases below would destroy
// it while it is still in use.
void ActionManager::removeEntry(const std::shared_ptr<Entry>& entry)
{
    if (entry->dead) return;
    // Flagged before stop() runs, so a removal made from inside stop() returns at once.
    entry->dead = true;
    auto it = targets_.find(entry->target);
    if (it != targets_.end()) {
        std::erase(it->second->entries, entry);
        // The pause flag goes with the state: a target whose last action ends while paused is no
        // longer paused.
        if (it->second->entries.empty()) targets_.erase(it);
    }
    if (!updating_) std::erase(entries_, entry);
    RefPtr<Action> action = entry->action; // lives until its stop has returned
    // No target means the action has already been stopped, so it isn't stopped twice.
    if (action->getTarget()) action->stop();
}

void ActionManager::removeAction(Action* action)
{
    if (!action) return;
    for (const auto& entry : std::vector(entries_)) {
        if (!entry->dead && entry->action.get() == action) {
            removeEntry(entry);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (const auto& entry : it->second->entries) {
        if (entry->action->getTag() == tag) {
            // A copy, because removeEntry erases this element from the list being walked and may
            // free the list itself.
            removeEntry(std::shared_ptr<Entry>(entry));
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    auto entries = it->second->entries;
    for (const auto& entry : entries) removeEntry(entry);
}

void ActionManager::removeAllActions()
{
    auto entries = entries_;
    for (const auto& entry : entries) removeEntry(entry);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const
{
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (const auto& entry : it->second->entries) {
        if (entry->action->getTag() == tag) return entry->action.get();
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(Node* target) const
{
    auto it = targets_.find(target);
    return it == targets_.end() ? 0 : it->second->entries.size();
}

void ActionManager::pauseTarget(Node* target)
{
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const
{
    auto it = targets_.find(target);
    return it != targets_.end() && it->second->paused;
}

void ActionManager::update(float dt)
{
    bool nested = updating_;
    updating_ = true;
    // Steps may add or remove actions, so the walk is over a copy; an action added now gets its
    // first step in the next update.
    auto entries = entries_;
    for (const auto& entry : entries) {
        if (entry->dead) continue;
        auto it = targets_.find(entry->target);
        // Looked up at each entry's turn, so a pause made by one action already holds back the
        // target's later ones in this pass.
        if (it == targets_.end() || it->second->paused) continue;
        RefPtr<Action> action = entry->action;
        RefPtr<Node> target(entry->target);
        action->step(dt);
        // The step may have removed its own action, which has then been stopped already.
        if (!entry->dead && action->isDone()) removeEntry(entry);
    }
    // An update called from within a step restores true here and leaves the sweep to the outermost
    // one.
    updating_ = nested;
    if (!updating_) std::erase_if(entries_, [](const auto& e) { return e->dead; });
}

} // namespace engine
