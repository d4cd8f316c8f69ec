// The task reward animation.
#include "game/scenes/ActionReward.h"

#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Skin.h"

namespace {
// Builds the reward armature, swaps its two pictures in and plays its first animation. create
// registers the armature data if needed, initialises the node, then dresses it before starting;
// play only restarts what create has set up.
const char* const kExport = "TaskReward.ExportJson";
const char* const kName = "TaskReward";

void show(engine::armature::Armature* armature, const char* boneName, const char* file)
{
    engine::armature::Bone* bone = armature->getBone(boneName);
    engine::armature::Skin* skin = bone ? engine::armature::Skin::create(file) : nullptr;
    // A missing bone or picture leaves that part of the armature as exported, and the reward still
    // plays.
    if (!skin) return;
    bone->addDisplay(skin, 0);
    bone->changeDisplayWithIndex(0, true);
}
} // namespace

ActionReward* ActionReward::create(uint16_t taskId)
{
    auto& manager = engine::armature::ArmatureDataManager::getInstance();
    // The export file is loaded only when the name is not registered yet.
    if (!manager.hasArmatureData(kName) && manager.addArmatureFileInfo(kExport) != kName) return nullptr;
    auto* reward = new ActionReward();
    if (!reward->init(std::string(kName))) {
        delete reward;
        return nullptr;
    }
    reward->autorelease();
    reward->taskId_ = taskId;
    show(reward, "shine", "userinterface/bonus_bglight.png");
    show(reward, "reward", "userinterface/bonus_10.png");
    reward->getAnimation()->playWithIndex(0);
    return reward;
}

void ActionReward::play()
{
    stopAllActions();
    getAnimation()->playWithIndex(0);
}
