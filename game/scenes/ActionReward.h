// The reward that plays over the player's avatar when a task is finished.
#pragma once

#include "engine/armature/Armature.h"

#include <cstdint>

class ActionReward : public engine::armature::Armature {
public:
    // Shows the shine and the points picture and starts playing; nullptr when the
    // "TaskReward" armature cannot be registered.
    static ActionReward* create(uint16_t taskId);

    uint16_t getTaskId() const { return taskId_; }
    // From the start again.
    void play();

private:
    uint16_t taskId_ = 0;
};
