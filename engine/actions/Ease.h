// Eases: reshape the progress of an inner action.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    bool initWithAction(ActionInterval* action);
    virtual float ease(float t) const = 0;

    RefPtr<ActionInterval> inner_;
};

// 1 − 2^(−10·t): fast start, slow landing on the end value.
class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action);
    EaseExponentialOut* clone() const override;

protected:
    float ease(float t) const override;
};

// Overshoots and settles like a spring; the period sets how fast it oscillates.
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;
    float getPeriod() const { return period_; }

protected:
    float ease(float t) const override;

private:
    float period_ = 0.3f;
};

} // namespace engine
