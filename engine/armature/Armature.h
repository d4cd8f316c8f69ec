// An armature node: bones from registered data, posed every frame by its animation.
#pragma once

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/Bone.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::armature {

// The bones are children of the armature in draw order (their z). The content size is the
// box of the rest pose, and the bones are shifted so that this box starts at the node's
// origin: anchors then work on what the armature shows.
class Armature : public Node, public AnimationTarget {
public:
    // nullptr when no data of that name is registered.
    static Armature* create(const std::string& name);
    // Node's own init stays callable beside these.
    using Node::init;
    bool init(const std::string& name);
    bool init(std::shared_ptr<const ArmatureData> data);

    const std::string& getArmatureName() const { return data_->name; }
    const ArmatureData& getArmatureData() const { return *data_; }
    std::vector<std::string> getBoneNames() const { return data_->boneNames(); }
    Bone* getBone(const std::string& name) const;
    const std::vector<Bone*>& getBones() const { return bones_; }
    ArmatureAnimation* getAnimation() const { return animation_.get(); }

    // The box of what the bones show now, in the armature's own space.
    Rect getBoneBoundingBox() const;

    void update(float dt) override;
    void onEnter() override;
    // Poses the bones from the animation's current pose.
    void applyPose();

    // AnimationTarget
    Armature* animationOwner() override { return this; }
    Bone* animatedBone(int boneIndex) override;
    void setBoneDisplay(int boneIndex, int displayIndex) override;

private:
    std::shared_ptr<const ArmatureData> data_;
    std::vector<Bone*> bones_; // children
    RefPtr<ArmatureAnimation> animation_;
    Vec2 origin_; // bone space origin within the node
};

} // namespace engine::armature
