// Runs the actions of every node, one step per frame.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

// Actions are retained while they run; targets are not (a node removes its actions when it is
// cleaned up or destroyed). While an action steps, it and its target are kept alive, so a
// callback may stop the very action that runs it or remove the node.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    void update(float dt);

private:
    struct Entry {
        RefPtr<Action> action;
        Node* target = nullptr;
        bool dead = false;
    };
    struct TargetState {
        bool paused = false;
        std::vector<std::shared_ptr<Entry>> entries;
    };

    void removeEntry(const std::shared_ptr<Entry>& entry);

    std::unordered_map<Node*, std::shared_ptr<TargetState>> targets_;
    std::vector<std::shared_ptr<Entry>> entries_; // in order of addition
    bool updating_ = false;
};

} // namespace engine
