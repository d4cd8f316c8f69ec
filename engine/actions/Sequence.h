// Runs actions one after another.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

#include <vector>

namespace engine {

// Built from any number of actions (one is allowed; nullptr entries are skipped). A step may
// stop the very sequence that runs it: nothing after that step runs.
class Sequence : public ActionInterval {
public:
    template <typename... Actions>
    static Sequence* create(Actions*... actions)
    {
        return createWithVector(std::vector<FiniteTimeAction*>{actions...});
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);

    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    std::size_t getActionCount() const { return actions_.size(); }

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<float> starts_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

} // namespace engine
