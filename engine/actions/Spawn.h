// Runs actions side by side; done when the longest is.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

#include <vector>

namespace engine {

// Runs several actions on one target at once, feeding each its own progress by duration, and keeps
// them retained for as long as it lives.
class Spawn : public ActionInterval {
public:
    template <typename... Actions>
    static Spawn* create(Actions*... actions)
    {
        return createWithVector(std::vector<FiniteTimeAction*>{actions...});
    }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);

    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Parallel to actions_; set once an action has had its final update, so later updates skip it.
    std::vector<bool> finished_;
};

} // namespace engine
