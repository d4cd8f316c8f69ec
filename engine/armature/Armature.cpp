// Armature set-up and posing: bone transforms composed down the hierarchy.
#include "engine/armature/Armature.h"

#include "engine/armature/ArmatureDataManager.h"

#include <cmath>
#include <numbers>

namespace engine::armature {

// Builds a node tree from armature data and poses it. init creates the animation and one Bone per
// data entry, then fits the content size to the rest pose; each update advances the animation and
// applyPose writes its poses to the bones. The data's bones, bones_ and the animation's poses
// share one index, so their order must stay the same.
Armature* Armature::create(const std::string& name) { return createAutoreleased<Armature>(name); }

bool Armature::init(const std::string& name)
{
    std::shared_ptr<const ArmatureData> data = ArmatureDataManager::getInstance().getArmatureData(name);
    return data && init(std::move(data));
}

bool Armature::init(std::shared_ptr<const ArmatureData> data)
{
    if (!Node::init() || !data) return false;
    data_ = std::move(data);
    setName(data_->name);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    animation_ = ArmatureAnimation::create(data_, this);
    for (const BoneData& boneData : data_->bones) {
        Bone* bone = Bone::create(boneData, this);
        bones_.push_back(bone);
        addChild(bone, boneData.zOrder);
    }
    // The first pass poses the bones so that they can be measured; the second applies the shift. A
    // box starting at (-40, -10) gives origin_ (40, 10), which moves its corner to (0, 0).
    applyPose();
    Rect box = getBoneBoundingBox();
    origin_ = -box.origin;
    setContentSize(box.size);
    applyPose();
    return true;
}

Bone* Armature::getBone(const std::string& name) const
{
    int index = data_->boneIndex(name);
    return index < 0 ? nullptr : bones_[index];
}

Bone* Armature::animatedBone(int boneIndex)
{
    return boneIndex >= 0 && boneIndex < int(bones_.size()) ? bones_[boneIndex] : nullptr;
}

void Armature::setBoneDisplay(int boneIndex, int displayIndex)
{
    if (Bone* bone = animatedBone(boneIndex)) bone->changeDisplayWithIndex(displayIndex, false);
}

void Armature::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void Armature::update(float dt)
{
    // Event callbacks run inside the animation's update and may release this armature, which is
    // still needed for applyPose.
    RefPtr<Armature> keep(this);
    animation_->update(dt);
    applyPose();
}

void Armature::applyPose()
{
    const std::vector<BoneTransform>& poses = animation_->getPoses();
    std::vector<AffineTransform> world(bones_.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        AffineTransform local = poses[i].toAffine();
        int parent = data_->bones[i].parentIndex;
        // Reads the parent's finished transform, so a parent must come before its children in the
        // data.
        world[i] = parent >= 0 ? world[parent].concat(local) : local;
        const AffineTransform& m = world[i];
        // Back to position, clockwise rotation and scales (bones carry no skew).
        float scaleX = std::sqrt(m.a * m.a + m.b * m.b);
        float det = m.a * m.d - m.b * m.c;
        // The determinant carries the sign, so a mirrored bone gets a negative scaleY: a = 2 and d
        // = -3 give -6 / 2 = -3. A zero scaleX gives 0 instead of a division by zero.
        float scaleY = scaleX > 0 ? det / scaleX : 0;
        // atan2 measures counterclockwise and the node turns clockwise, hence the minus sign.
        float rotation = -std::atan2(m.b, m.a) * 180.0f / std::numbers::pi_v<float>;
        Bone* bone = bones_[i];
        bone->setPosition(Vec2(m.tx, m.ty) + origin_);
        bone->setRotation(rotation);
        bone->setScale(scaleX, scaleY);
    }
}

Rect Armature::getBoneBoundingBox() const
{
    bool any = false;
    Rect box;
    for (Bone* bone : bones_) {
        std::optional<Rect> r = bone->getDisplayBox();
        if (!r) continue;
        // The first box is taken as it is; a union with the default Rect could stretch the result
        // to that rectangle.
        box = any ? box.unionWithRect(*r) : *r;
        any = true;
    }
    return any ? box : Rect();
}

} // namespace engine::armature
