// The task records and their deep copies.
#include "game/scenes/TaskModel.h"

#include "game/scenes/ActionBubble.h"

namespace {
// Creates the task records and copies them deeply. The create functions return autoreleased
// objects, so whoever keeps one must hold a reference. TaskModel::clone goes down through
// ActionModel::clone to the objects and steps, so a copy can be changed without touching its
// original.
template <typename T>
T* made()
{
    auto* object = new T();
    object->autorelease();
    return object;
}
} // namespace

ObjectModel* ObjectModel::create() { return made<ObjectModel>(); }

ObjectModel* ObjectModel::clone() const
{
    ObjectModel* copy = create();
    copy->objectId = objectId;
    copy->categoryId = categoryId;
    copy->bubble = bubble;
    copy->bubbleRule = bubbleRule;
    return copy;
}

AnimationModel* AnimationModel::create() { return made<AnimationModel>(); }

AnimationModel* AnimationModel::clone() const
{
    AnimationModel* copy = create();
    copy->which = which;
    copy->doing = doing;
    copy->times = times;
    return copy;
}

ActionModel* ActionModel::create() { return made<ActionModel>(); }

// Defined here because destroying the bubble references needs the full ActionBubble type, which
// the header only declares.
ActionModel::~ActionModel() = default;

ActionModel* ActionModel::clone() const
{
    ActionModel* copy = create();
    copy->description = description;
    for (const auto& object : objects) copy->objects.emplace_back(object->clone());
    for (const auto& step : animations) copy->animations.emplace_back(step->clone());
    return copy;
}

TaskModel* TaskModel::create() { return made<TaskModel>(); }

TaskModel* TaskModel::clone() const
{
    TaskModel* copy = create();
    copy->taskId = taskId;
    copy->taskType = taskType;
    // A task without a script gives a copy without one.
    if (action) copy->action = action->clone();
    return copy;
}
