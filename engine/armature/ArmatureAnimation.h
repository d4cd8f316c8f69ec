// Plays the movements of one armature: key-frame tweening, blending, loops and events.
#pragma once

#include "engine/armature/ArmatureData.h"
#include "engine/base/Ref.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::armature {

class Armature;
class Bone;

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

// What an animation drives; the Armature node implements it, tests record through it.
class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;
    virtual Armature* animationOwner() = 0;
    virtual Bone* animatedBone(int boneIndex) = 0;
    virtual void setBoneDisplay(int boneIndex, int displayIndex) = 0;
};

using MovementEventCallback = std::function<void(Armature*, MovementEventType, const std::string& movementId)>;
using FrameEventCallback =
    std::function<void(Bone*, const std::string& event, int originFrameIndex, int currentFrameIndex)>;

// Loop counts: below 0 uses the movement's own setting, 0 plays once, 1 loops for ever, and
// n ≥ 2 plays n cycles (a loop-complete event after each but the last, then complete).
// Blend times are in frames: below 0 uses the movement's own, 0 cuts at once.
class ArmatureAnimation : public Ref {
public:
    static ArmatureAnimation* create(std::shared_ptr<const ArmatureData> data, AnimationTarget* target);
    bool init(std::shared_ptr<const ArmatureData> data, AnimationTarget* target);

    const ArmatureData* getAnimationData() const { return data_.get(); }
    int getMovementCount() const { return static_cast<int>(data_->movements.size()); }

    // Unknown names and indices leave the current state unchanged and return false.
    bool play(const std::string& movementName, int durationTo = -1, int loop = -1);
    bool playWithIndex(int movementIndex, int durationTo = -1, int loop = -1);
    void stop();
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }

    // Not above 0, or not finite: stands still.
    void setSpeedScale(float scale) { speedScale_ = scale > 0 && std::isfinite(scale) ? scale : 0; }
    float getSpeedScale() const { return speedScale_; }

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isComplete() const { return complete_; }
    const std::string& getCurrentMovementID() const;
    int getCurrentFrameIndex() const { return static_cast<int>(playhead_); }

    // Passing nullptr clears a callback. Callbacks may play, stop or replace callbacks.
    void setMovementEventCallFunc(MovementEventCallback callback) { movementCallback_ = std::move(callback); }
    void setFrameEventCallFunc(FrameEventCallback callback) { frameCallback_ = std::move(callback); }

    void update(float dt);

    // The current pose of every bone relative to its parent bone, in bone-data order.
    const std::vector<BoneTransform>& getPoses() const { return poses_; }

private:
    struct PendingEvent {
        bool movement;
        MovementEventType type;
        std::string name;
        int bone, originFrame, currentFrame;
    };

    void enterKeyFrames(int fromExclusive, int toInclusive, std::vector<PendingEvent>& events);
    void evaluate(float t, std::vector<BoneTransform>& out) const;
    void dispatch(std::vector<PendingEvent>& events);

    std::shared_ptr<const ArmatureData> data_;
    AnimationTarget* target_ = nullptr;
    const MovementData* movement_ = nullptr;
    std::vector<BoneTransform> poses_;
    std::vector<BoneTransform> blendFrom_;
    float playhead_ = 0;
    int lastEntered_ = -1;
    int cyclesLeft_ = 0; // 0 = for ever
    float blendFrames_ = 0, blendElapsed_ = 0;
    float speedScale_ = 1;
    bool playing_ = false, paused_ = false, complete_ = false, pendingStart_ = false;
    unsigned generation_ = 0;
    MovementEventCallback movementCallback_;
    FrameEventCallback frameCallback_;
};

} // namespace engine::armature
