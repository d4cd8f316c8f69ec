// Where an armature bone's shown picture lands on screen, for pixel checks of dressed figures.
#pragma once

#include "engine/armature/Armature.h"

#include <optional>
#include <string>

namespace lumicot::test {

// The screen rectangle (design points, y up) of the picture `bone` shows now, through the
// armature's whole node chain (scale and mirroring included); nullopt when it shows nothing.
inline std::optional<engine::Rect> boneRectOnScreen(const engine::armature::Armature* armature, const std::string& bone)
{
    if (!armature) return std::nullopt;
    const engine::armature::Bone* b = armature->getBone(bone);
    if (!b) return std::nullopt;
    std::optional<engine::Rect> box = b->getDisplayBox();
    if (!box) return std::nullopt;
    return armature->getNodeToWorldTransform().applyToRect(*box);
}

} // namespace lumicot::test
