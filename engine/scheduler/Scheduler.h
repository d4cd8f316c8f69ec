// Per-frame updates and keyed timers on any reference-counted target.
#pragma once

#include "engine/base/Ref.h"

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Timers are keyed by (target, key): scheduling an existing key on the same target replaces
// its parameters. Targets are not retained; an object that schedules on itself unschedules
// in its destructor (Node does so).
//
// A timer first fires once `delay` has elapsed (or `interval` when delay is 0), then every
// `interval`; `repeat` counts the extra runs after the first (0 = once, REPEAT_FOREVER = for
// ever). A timer or update added while the scheduler is updating first runs at the next update.
class Scheduler : public Ref {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;
    // Updates with a lower priority run first; the action manager runs before everything.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    void schedule(Callback callback, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    // Repeats for ever, first run after one interval.
    void schedule(Callback callback, Ref* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, Ref* target) const;

    // One per-frame call per target; a second call for the same target replaces the first.
    void scheduleUpdate(Ref* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(Ref* target);
    bool hasUpdate(Ref* target) const;

    // Removes the timers and the update of a target.
    void unscheduleAllForTarget(Ref* target);
    // Everything but the system updates (the action manager).
    void unscheduleAll();

    // A paused target keeps its timers; their time does not advance.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // Thread-safe: queues the function for the start of the next frame, also when called on
    // the main thread (it never runs inside this call).
    void performFunctionInMainThread(std::function<void()> function);

    void update(float dt);

private:
    struct TargetState;
    struct Timer {
        Callback callback;
        std::string key;
        float interval = 0;
        float delay = 0;
        unsigned int repeat = 0;
        unsigned int timesRun = 0;
        float elapsed = 0;
        bool useDelay = false;
        bool dead = false;
        unsigned long addedInPass = 0;
        std::weak_ptr<TargetState> state;
        Ref* target = nullptr;
    };
    struct UpdateEntry {
        Callback callback;
        int priority = 0;
        bool dead = false;
        unsigned long addedInPass = 0;
        std::weak_ptr<TargetState> state;
        Ref* target = nullptr;
    };
    struct TargetState {
        bool paused = false;
        std::vector<std::shared_ptr<Timer>> timers;
        std::shared_ptr<UpdateEntry> update;
    };

    std::shared_ptr<TargetState> stateFor(Ref* target, bool paused);
    void dropIfEmpty(Ref* target);
    // Runs one timer for the time that passed; returns false once it has finished.
    void advanceTimer(const std::shared_ptr<Timer>& timer, float dt);
    void removeTimer(const std::shared_ptr<Timer>& timer);

    std::unordered_map<Ref*, std::shared_ptr<TargetState>> targets_;
    std::vector<std::shared_ptr<UpdateEntry>> updates_; // sorted by priority, stable
    std::vector<std::shared_ptr<Timer>> timers_;        // in order of scheduling
    unsigned long pass_ = 0;
    bool updating_ = false;
    float timeScale_ = 1.0f;
};

} // namespace engine
