// The task scripts of "Task.json": a task, its script, where its bubbles go and its steps.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class ActionBubble;

// Where a task's bubbles go: a decoration ID (1: the room owner's avatar) or a category,
// with the bubble's picture and "all" or "one".
class ObjectModel : public engine::Ref {
public:
    static ObjectModel* create();
    ObjectModel* clone() const;

    int objectId = 0;
    int categoryId = 0;
    std::string bubble;
    std::string bubbleRule;
};

// One step of a script: who acts ("me" or "friend"), the motion or "walk", and for how long.
class AnimationModel : public engine::Ref {
public:
    static AnimationModel* create();
    AnimationModel* clone() const;

    std::string which;
    std::string doing;
    float times = 0;
};

class ActionModel : public engine::Ref {
public:
    static ActionModel* create();
    ~ActionModel() override;
    // A copy of the script; the bubbles on screen belong to the original and are not copied.
    ActionModel* clone() const;

    std::string description;
    std::vector<engine::RefPtr<ObjectModel>> objects;
    std::vector<engine::RefPtr<AnimationModel>> animations;
    std::vector<engine::RefPtr<ActionBubble>> bubbles;
};

class TaskModel : public engine::Ref {
public:
    static TaskModel* create();
    TaskModel* clone() const;

    uint16_t taskId = 0;
    uint16_t taskType = 0;
    engine::RefPtr<ActionModel> action; // absent for a task without a script
};
