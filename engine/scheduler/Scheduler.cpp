// Timers and updates: dead entries are only flagged while an update runs and swept after it.
#include "engine/scheduler/Scheduler.h"

#include "engine/base/MainThread.h"
#include "engine/base/RefPtr.h"

#include <algorithm>

namespace engine {

// Runs per-frame callbacks first and timers second, for targets held as raw pointers. Each target
// maps to a shared state with its pause flag, its timers and its one update, while two flat lists
// hold the same entries in running order. A pass walks copies of the flat lists, so a callback may
// add or remove entries while it runs. Entries point back to their state weakly, which avoids an
// ownership cycle and lets a pass skip an entry whose state is gone.
Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

std::shared_ptr<Scheduler::TargetState> Scheduler::stateFor(Ref* target, bool paused)
{
    auto it = targets_.find(target);
    // A known target keeps its current pause flag; the argument counts only when the state is new.
    if (it != targets_.end()) return it->second;
    auto state = std::make_shared<TargetState>();
    state->paused = paused;
    targets_.emplace(target, state);
    return state;
}

// Forgets a target once it has neither timers nor an update. Its pause flag goes too, so a later
// schedule sets the flag afresh from its argument.
void Scheduler::dropIfEmpty(Ref* target)
{
    auto it = targets_.find(target);
    if (it != targets_.end() && it->second->timers.empty() && !it->second->update) {
        targets_.erase(it);
    }
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key)
{
    auto state = stateFor(target, paused);
    for (auto& existing : state->timers) {
        if (existing->key == key) existing->dead = true; // same key again: start afresh
    }
    std::erase_if(state->timers, [](const auto& t) { return t->dead; });
    if (!updating_) std::erase_if(timers_, [](const auto& t) { return t->dead; });

    auto timer = std::make_shared<Timer>();
    timer->callback = std::move(callback);
    timer->key = key;
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->useDelay = delay > 0;
    timer->repeat = repeat;
    timer->state = state;
    timer->target = target;
    // Passes count from 1, so the 0 given outside a pass matches none. The mark is needed because
    // update copies timers_ only after the update callbacks have run, and a timer they added would
    // otherwise run in the same pass.
    timer->addedInPass = updating_ ? pass_ : 0;
    state->timers.push_back(timer);
    timers_.push_back(timer);
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, bool paused,
                         const std::string& key)
{
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

// The argument must not refer to an element of the lists erased here, since erasing shifts or
// destroys that element while it is still in use. Callers pass a pointer of their own.
void Scheduler::removeTimer(const std::shared_ptr<Timer>& timer)
{
    timer->dead = true;
    auto it = targets_.find(timer->target);
    if (it != targets_.end()) {
        auto& list = it->second->timers;
        list.erase(std::remove(list.begin(), list.end(), timer), list.end());
        dropIfEmpty(timer->target);
    }
    if (!updating_) {
        timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
    }
}

void Scheduler::unschedule(const std::string& key, Ref* target)
{
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::shared_ptr<Timer> found;
    for (auto& timer : it->second->timers) {
        if (timer->key == key) found = timer;
    }
    if (found) removeTimer(found);
}

bool Scheduler::isScheduled(const std::string& key, Ref* target) const
{
    auto it = targets_.find(target);
    if (it == targets_.end()) return false;
    return std::any_of(it->second->timers.begin(), it->second->timers.end(),
                       [&](const auto& timer) { return timer->key == key; });
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, Callback callback)
{
    // If the old update was the target's only entry, its state is dropped here and the pause flag
    // then comes from the argument; otherwise the present flag stays.
    unscheduleUpdate(target);
    auto state = stateFor(target, paused);
    auto entry = std::make_shared<UpdateEntry>();
    entry->callback = std::move(callback);
    entry->priority = priority;
    entry->state = state;
    entry->target = target;
    entry->addedInPass = updating_ ? pass_ : 0;
    state->update = entry;
    // Inserts behind entries of equal priority, which keeps their order of arrival: a new 0 among
    // -1, 0, 5 lands between 0 and 5.
    auto position = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                     [](int p, const auto& e) { return p < e->priority; });
    updates_.insert(position, entry);
}

void Scheduler::unscheduleUpdate(Ref* target)
{
    auto it = targets_.find(target);
    if (it == targets_.end() || !it->second->update) return;
    auto entry = it->second->update;
    entry->dead = true;
    it->second->update.reset();
    dropIfEmpty(target);
    if (!updating_) {
        updates_.erase(std::remove(updates_.begin(), updates_.end(), entry), updates_.end());
    }
}

bool Scheduler::hasUpdate(Ref* target) const
{
    auto it = targets_.find(target);
    return it != targets_.end() && it->second->update != nullptr;
}

void Scheduler::unscheduleAllForTarget(Ref* target)
{
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    // Keeps the state alive past the erase, because its entries still have to be marked dead.
    auto state = it->second;
    targets_.erase(it);
    for (auto& timer : state->timers) timer->dead = true;
    if (state->update) state->update->dead = true;
    if (!updating_) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->dead; }),
                      timers_.end());
        updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& u) { return u->dead; }),
                       updates_.end());
    }
}

void Scheduler::unscheduleAll()
{
    // System updates (the action manager) stay.
    std::vector<Ref*> targets;
    for (auto& [target, state] : targets_) {
        if (!state->update || state->update->priority != PRIORITY_SYSTEM || !state->timers.empty()) {
            targets.push_back(target);
        }
    }
    // Works from a collected list, since the removals below erase from targets_ and would
    // invalidate an iterator walking it.
    for (Ref* target : targets) {
        auto it = targets_.find(target);
        if (it == targets_.end()) continue;
        for (auto& timer : std::vector(it->second->timers)) removeTimer(timer);
        // Looked up again because removing the last timer may have dropped the target, leaving the
        // old iterator invalid.
        if (it = targets_.find(target); it != targets_.end() && it->second->update &&
                                        it->second->update->priority != PRIORITY_SYSTEM) {
            unscheduleUpdate(target);
        }
    }
}

void Scheduler::pauseTarget(Ref* target)
{
    auto it = targets_.find(target);
    // A target with no entries has no state to flag, so pausing it has no effect on what is
    // scheduled later.
    if (it != targets_.end()) it->second->paused = true;
}

void Scheduler::resumeTarget(Ref* target)
{
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = false;
}

bool Scheduler::isTargetPaused(Ref* target) const
{
    auto it = targets_.find(target);
    return it != targets_.end() && it->second->paused;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function)
{
    runOnMainThread(std::move(function));
}

void Scheduler::advanceTimer(const std::shared_ptr<Timer>& timer, float dt)
{
    timer->elapsed += dt;
    // Catch up when a long frame spans several intervals, but at most once per frame for an
    // interval of 0.
    while (!timer->dead) {
        float due = timer->useDelay ? timer->delay : timer->interval;
        if (timer->elapsed < due) return;
        // Subtracting instead of zeroing keeps the remainder: with an interval of 0.5, a first
        // frame of 1.2 runs the callback twice and carries 0.2 over.
        timer->elapsed -= due;
        timer->useDelay = false;
        float passed = due > 0 ? due : dt;
        // timesRun still counts only the earlier runs here, so with repeat 2 the third run,
        // entered at timesRun 2, is the last.
        bool last = timer->repeat != REPEAT_FOREVER && timer->timesRun >= timer->repeat;
        ++timer->timesRun;
        if (last) {
            // Removed before the call so that the callback may schedule the same key afresh.
            auto keep = timer;
            RefPtr<Ref> guard(timer->target);
            removeTimer(keep);
            keep->callback(passed);
            return;
        }
        // Holds the target through the call, as the callback may release the last other reference
        // to it.
        RefPtr<Ref> guard(timer->target);
        Callback callback = timer->callback; // the callback may replace its own timer
        callback(passed);
        if (due <= 0) return;
    }
}

void Scheduler::update(float dt)
{
    dt *= timeScale_;
    ++pass_;
    updating_ = true;

    std::vector<std::shared_ptr<UpdateEntry>> updates = updates_;
    for (auto& entry : updates) {
        if (entry->dead || entry->addedInPass == pass_) continue;
        // Read at each entry's turn, so a pause set by an earlier callback already holds within
        // the same pass.
        auto state = entry->state.lock();
        if (!state || state->paused) continue;
        RefPtr<Ref> guard(entry->target);
        Callback callback = entry->callback;
        callback(dt);
    }

    std::vector<std::shared_ptr<Timer>> timers = timers_;
    for (auto& timer : timers) {
        if (timer->dead || timer->addedInPass == pass_) continue;
        auto state = timer->state.lock();
        if (!state || state->paused) continue;
        advanceTimer(timer, dt);
    }

    updating_ = false;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->dead; }),
                  timers_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& u) { return u->dead; }),
                   updates_.end());
}

} // namespace engine
