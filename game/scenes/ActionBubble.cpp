// Task bubbles.
#include "game/scenes/ActionBubble.h"

#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Skin.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/platform/FileUtils.h"

#include <set>

namespace {
// Builds the task bubble from a shared armature, puts the task's picture on its "taskShow" bone
// and turns a tap into a callback. create must succeed first; setBubble then picks the picture and
// starts the animation. A touch passes from onTouchBegan, which tests the box, through the
// recognizer to onSingleTapped and tap.
const char* const kExport = "TaskBubble.ExportJson";
const char* const kName = "TaskBubble";

bool readyArmature()
{
    auto& manager = engine::armature::ArmatureDataManager::getInstance();
    // The export file is loaded only when the armature is not registered yet, and counts as ready
    // only if it yields the expected name.
    return manager.hasArmatureData(kName) || manager.addArmatureFileInfo(kExport) == kName;
}
} // namespace

ActionBubble* ActionBubble::create(uint16_t taskId)
{
    if (!readyArmature()) return nullptr;
    auto* bubble = new ActionBubble();
    if (!bubble->init(std::string(kName))) {
        delete bubble;
        return nullptr;
    }
    bubble->autorelease();
    bubble->taskId_ = taskId;
    bubble->recognizer_ = SingleTouchRecognizer::create(bubble, bubble);
    if (bubble->recognizer_) bubble->recognizer_->setMode(1);
    return bubble;
}

ActionBubble::~ActionBubble()
{
    // The recognizer was given this bubble at creation, so it must stop receiving touches before
    // the bubble is gone.
    if (recognizer_) recognizer_->removeTouchEvent();
}

void ActionBubble::setBubble(const std::string& name, bool onAvatar)
{
    const std::string file = name + (onAvatar ? "_role.png" : ".png");
    if (engine::armature::Bone* bone = getBone("taskShow")) {
        auto* files = engine::FileUtils::getInstance();
        // Asked first so that a missing picture is one line of ours, not one per bubble.
        engine::armature::Skin* skin =
            files->isFileExist(files->fullPathForFilename(file)) ? engine::armature::Skin::create(file) : nullptr;
        if (skin) {
            bone->addDisplay(skin, 0);
            bone->changeDisplayWithIndex(0, true);
        } else {
            // Once per picture: a room can carry many bubbles of the same task.
            static std::set<std::string> logged;
            if (logged.insert(file).second) engine::log("task bubble picture %s missing", file.c_str());
            // Index −1 shows no display, so a picture from an earlier call does not stay behind.
            bone->changeDisplayWithIndex(-1, true);
        }
    }
    getAnimation()->playWithIndex(0);
}

bool ActionBubble::hitTest(const engine::Vec2& parentPoint) const
{
    // The box is already in the parent's space, where the bubble's position places it.
    return getBoundingBox().containsPoint(parentPoint);
}

void ActionBubble::tap()
{
    // touchEnabled_ is tested here, so direct calls to tap obey it as well as recognized touches.
    if (touchEnabled_ && tap_) tap_(this);
}

bool ActionBubble::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    // Without a parent there is no space to convert the touch into, and hitTest expects the
    // parent's space.
    if (!touch || !isVisible() || !getParent()) return false;
    return hitTest(getParent()->convertToNodeSpace(touch->getLocation()));
}

void ActionBubble::onSingleTapped(engine::Touch*, engine::Event*)
{
    tap();
}
