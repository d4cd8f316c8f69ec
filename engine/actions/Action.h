// Base classes of actions: anything that changes a node over time, stepped by the action manager.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // A fresh, unstarted copy; every action can be run on a second node through its clone.
    virtual Action* clone() const = 0;

    virtual void startWithTarget(Node* target);
    // Called once the action is done or removed; the target is forgotten.
    virtual void stop();
    virtual bool isDone() const { return true; }
    // Advances by the frame's time.
    virtual void step(float dt) {}
    // Applies progress t in [0, 1] (eases may overshoot).
    virtual void update(float t) {}

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action with a known duration (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0;
};

// Done on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

private:
    bool done_ = false;
};

// Progress runs from 0 to 1 over the duration.
class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    void startWithTarget(Node* target) override;
    // Frame times summed in floats fall just short of a duration they add up to.
    static constexpr float TIME_EPSILON = 1e-5f;
    bool isDone() const override { return elapsed_ + TIME_EPSILON >= duration_; }
    void step(float dt) override;
    float getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float duration);

    float elapsed_ = 0;
};

} // namespace engine
