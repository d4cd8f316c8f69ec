// Scenes and nodes that write their hooks into a shared log, for order assertions.
#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

namespace enginetest {

using HookLog = std::vector<std::string>;

// The log belongs to the caller and is held by plain pointer, so it must outlive the recorders,
// including those freed by a later pool drain.
template <typename Base>
class Recording : public Base {
public:
    static Recording* create(HookLog* log, std::string name)
    {
        auto* object = new Recording();
        object->init();
        object->log_ = log;
        object->name_ = std::move(name);
        object->autorelease();
        return object;
    }
    // This entry is written before the Base destructor runs, so a node logs its own end ahead of
    // children that its base releases.
    ~Recording() override { record("destroyed"); }

    void onEnter() override { Base::onEnter(); record("enter"); }
    void onEnterTransitionDidFinish() override { Base::onEnterTransitionDidFinish(); record("entered"); }
    void onExitTransitionDidStart() override { Base::onExitTransitionDidStart(); record("leaving"); }
    void onExit() override { Base::onExit(); record("exit"); }
    void cleanup() override { Base::cleanup(); record("cleanup"); }

private:
    void record(const char* hook)
    {
        // Until create() has stored the log, for example while init() runs, hooks pass without a
        // trace.
        if (log_) log_->push_back(name_ + ":" + hook);
    }
    HookLog* log_ = nullptr;
    std::string name_;
};

using RecordingScene = Recording<engine::Scene>;
using RecordingNode = Recording<engine::Node>;

} // namespace enginetest
