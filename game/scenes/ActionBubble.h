// A task bubble over a piece of furniture or over the room owner's avatar; a tap runs its task.
#pragma once

#include "engine/armature/Armature.h"
#include "engine/base/RefPtr.h"
#include "game/room/SingleTouchDelegate.h"
#include "game/room/SingleTouchRecognizer.h"

#include <cstdint>
#include <functional>
#include <string>

class ActionBubble : public engine::armature::Armature, public SingleTouchDelegate {
public:
    using TapCallback = std::function<void(ActionBubble*)>;
    enum AttachType { kOnFurniture = 0, kOnAvatar = 1 };

    // nullptr when the "TaskBubble" armature cannot be registered.
    static ActionBubble* create(uint16_t taskId);
    ~ActionBubble() override;

    // Shows `name`.png (name_role.png on an avatar) inside the bubble and starts it floating.
    // A picture that is missing leaves the bubble empty and writes one log line.
    void setBubble(const std::string& name, bool onAvatar);

    uint16_t getTaskId() const { return taskId_; }
    const engine::Vec2& getAttachPosition() const { return attachPosition_; }
    void setAttachPosition(const engine::Vec2& position) { attachPosition_ = position; }
    int getAttachType() const { return attachType_; }
    void setAttachType(int type) { attachType_ = type; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    void setTapCallback(TapCallback callback) { tap_ = std::move(callback); }

    // Inside the bubble's box where its position puts it, in the parent's space.
    bool hitTest(const engine::Vec2& parentPoint) const;
    // What a single tap does: the callback, when touch is enabled.
    void tap();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onSingleTapped(engine::Touch* touch, engine::Event* event) override;

private:
    uint16_t taskId_ = 0;
    engine::Vec2 attachPosition_;
    int attachType_ = kOnFurniture;
    bool touchEnabled_ = true;
    TapCallback tap_;
    engine::RefPtr<SingleTouchRecognizer> recognizer_;
};
