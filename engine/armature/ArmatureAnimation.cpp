// Movement playback: the playhead counts frames, crossing key frames fires their events.
#include "engine/armature/ArmatureAnimation.h"

#include "engine/base/RefPtr.h"

#include <algorithm>
#include <cmath>

namespace engine::armature {

// Plays one movement at a time over the bones of an armature. playWithIndex sets up the state, and
// update first blends from the old pose to frame 0, then moves the playhead, handles cycle ends,
// evaluates the poses and last sends the collected events. Display changes go to the target while
// key frames are being crossed, but callbacks wait until the new poses are in place. generation_
// lets dispatch notice that a callback has started or stopped a movement.
ArmatureAnimation* ArmatureAnimation::create(std::shared_ptr<const ArmatureData> data, AnimationTarget* target)
{
    return createAutoreleased<ArmatureAnimation>(std::move(data), target);
}

bool ArmatureAnimation::init(std::shared_ptr<const ArmatureData> data, AnimationTarget* target)
{
    if (!data) return false;
    data_ = std::move(data);
    target_ = target;
    // Starts from the rest pose, so poses can be read before anything has played.
    for (const BoneData& bone : data_->bones) poses_.push_back(bone.rest);
    return true;
}

const std::string& ArmatureAnimation::getCurrentMovementID() const
{
    // The result is a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return movement_ ? movement_->name : none;
}

bool ArmatureAnimation::play(const std::string& movementName, int durationTo, int loop)
{
    int index = data_->movementIndex(movementName);
    return index >= 0 && playWithIndex(index, durationTo, loop);
}

bool ArmatureAnimation::playWithIndex(int movementIndex, int durationTo, int loop)
{
    if (movementIndex < 0 || movementIndex >= getMovementCount()) return false;
    bool hadPose = movement_ != nullptr;
    movement_ = &data_->movements[movementIndex];
    if (loop < 0) loop = movement_->loop ? 1 : 0;
    // 0 stands for endless and other values count the cycles left. A loop argument of 1 becomes 0,
    // 0 becomes 1 (play once), and 3 stays 3; a negative one has already been replaced by the
    // movement's own setting.
    cyclesLeft_ = loop == 1 ? 0 : (loop == 0 ? 1 : loop);
    blendFrames_ = static_cast<float>(durationTo < 0 ? movement_->blendFrames : durationTo);
    // The first movement starts at once, because there is no earlier movement to blend from.
    if (!hadPose) blendFrames_ = 0;
    blendElapsed_ = 0;
    // Copies the pose shown now, even halfway through another blend, so the switch does not jump.
    blendFrom_ = poses_;
    playhead_ = 0;
    // One before frame 0, so that key frames on frame 0 count as crossed.
    lastEntered_ = -1;
    playing_ = true;
    paused_ = false;
    complete_ = false;
    // The START event is sent by the next update, not from inside this call.
    pendingStart_ = true;
    ++generation_;
    return true;
}

// Leaves the poses and movement_ as they are, so the armature holds its pose and a later play can
// blend from it.
void ArmatureAnimation::stop()
{
    playing_ = false;
    pendingStart_ = false;
    ++generation_;
}

void ArmatureAnimation::evaluate(float t, std::vector<BoneTransform>& out) const
{
    out.resize(data_->bones.size());
    for (size_t i = 0; i < data_->bones.size(); ++i) {
        const BoneData& bone = data_->bones[i];
        const MovementBoneData* track = movement_->bone(static_cast<int>(i));
        if (!track) {
            out[i] = bone.rest;
            continue;
        }
        // Finds the last key at or before t. With keys at 0 and 10, t = 4 picks the first and
        // gives progress 0.4 before easing. Past the last key its transform is held, and before
        // the first one the clamp keeps progress at 0.
        size_t k = 0;
        while (k + 1 < track->frames.size() && track->frames[k + 1].index <= t) ++k;
        const KeyFrame& key = track->frames[k];
        BoneTransform offset = key.transform;
        if (k + 1 < track->frames.size() && key.easing != Easing::Hold) {
            const KeyFrame& next = track->frames[k + 1];
            float progress = (t - key.index) / static_cast<float>(next.index - key.index);
            offset = BoneTransform::lerp(key.transform, next.transform, ease(key.easing, std::clamp(progress, 0.f, 1.f)));
        }
        // Key transforms are offsets from the rest pose, so they are applied to it in the end.
        out[i] = offset.appliedTo(bone.rest);
    }
}

// Handles keys after fromExclusive up to and including toInclusive, so a later call that continues
// from lastEntered_ does not enter a key twice. Events are collected track by track, so those of
// different bones are not sorted by frame.
void ArmatureAnimation::enterKeyFrames(int fromExclusive, int toInclusive, std::vector<PendingEvent>& events)
{
    if (toInclusive <= fromExclusive) return;
    int current = static_cast<int>(playhead_);
    for (const MovementBoneData& track : movement_->bones) {
        for (const KeyFrame& key : track.frames) {
            if (key.index <= fromExclusive || key.index > toInclusive) continue;
            if (key.displayIndex && target_) target_->setBoneDisplay(track.boneIndex, *key.displayIndex);
            if (!key.event.empty())
                events.push_back({false, MovementEventType::START, key.event, track.boneIndex, key.index,
                                  std::max(current, key.index)});
        }
    }
    lastEntered_ = toInclusive;
}

void ArmatureAnimation::update(float dt)
{
    if (!playing_ || paused_ || !movement_) return;
    std::vector<PendingEvent> events;
    if (pendingStart_) {
        events.push_back({true, MovementEventType::START, movement_->name, -1, 0, 0});
        pendingStart_ = false;
    }
    // Seconds become frames: 0.5 s at 24 frames per second, with both speed factors at 1, is 12
    // frames.
    float frames = dt * data_->frameRate * speedScale_ * movement_->speed;
    // A step that is not a finite forward move (a broken clock) leaves the playhead where it is:
    // a non-finite playhead never reaches the end of a cycle and loops for ever.
    if (!std::isfinite(frames) || frames < 0) frames = 0;

    if (blendElapsed_ < blendFrames_) {
        blendElapsed_ += frames;
        if (blendElapsed_ < blendFrames_) {
            std::vector<BoneTransform> target;
            // The blend aims at the pose of frame 0 while the playhead waits, so no key frame is
            // entered until the blend is over.
            evaluate(0, target);
            float t = blendElapsed_ / blendFrames_;
            for (size_t i = 0; i < poses_.size(); ++i) poses_[i] = BoneTransform::lerp(blendFrom_[i], target[i], t);
            dispatch(events);
            return;
        }
        // Time beyond the blend goes to the playhead: 6 blend frames with 8 elapsed leave 2.
        frames = blendElapsed_ - blendFrames_;
    }

    playhead_ += frames;
    const int duration = movement_->duration;
    // Whole cycles skipped by one huge step change nothing but the loop count.
    if (cyclesLeft_ == 0 && playhead_ > 2.0f * duration)
        playhead_ = std::fmod(playhead_, static_cast<float>(duration)) + duration;
    while (true) {
        if (playhead_ < duration) {
            enterKeyFrames(lastEntered_, static_cast<int>(playhead_), events);
            break;
        }
        float over = playhead_ - duration;
        // Set to the end first, so that keys up to the last frame enter before the cycle is
        // closed.
        playhead_ = static_cast<float>(duration);
        enterKeyFrames(lastEntered_, duration, events);
        if (cyclesLeft_ == 1) {
            playing_ = false;
            complete_ = true;
            events.push_back({true, MovementEventType::COMPLETE, movement_->name, -1, 0, 0});
            break;
        }
        if (cyclesLeft_ > 1) --cyclesLeft_;
        events.push_back({true, MovementEventType::LOOP_COMPLETE, movement_->name, -1, 0, 0});
        // Carries the rest into the next cycle. With duration 20, a playhead of 50 and 3 cycles
        // left, two passes report LOOP_COMPLETE and the third cycle goes on at frame 10.
        playhead_ = over;
        lastEntered_ = -1;
        // Frame 0 coincides with the end of the previous cycle; its key frames enter again.
    }
    // After completion the playhead stands at the duration, so the final pose is evaluated and
    // stays.
    evaluate(playhead_, poses_);
    dispatch(events);
}

void ArmatureAnimation::dispatch(std::vector<PendingEvent>& events)
{
    if (events.empty()) return;
    // A callback may release the last outside reference, and the loop still reads members after it
    // returns.
    RefPtr<ArmatureAnimation> keepAlive(this);
    unsigned generation = generation_;
    for (const PendingEvent& e : events) {
        // A callback that started or stopped a movement ends the events of this step.
        if (generation != generation_) break;
        if (e.movement) {
            // Works on a copy, so a callback may replace or clear the stored one while it runs.
            MovementEventCallback callback = movementCallback_;
            if (callback) callback(target_ ? target_->animationOwner() : nullptr, e.type, e.name);
        } else {
            FrameEventCallback callback = frameCallback_;
            if (callback) callback(target_ ? target_->animatedBone(e.bone) : nullptr, e.name, e.originFrame,
                                   e.currentFrame);
        }
    }
}

} // namespace engine::armature
