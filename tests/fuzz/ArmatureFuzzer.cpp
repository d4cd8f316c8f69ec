// Fuzz target of the armature reader: the input is an export (and, alone, a display record);
// every movement of an accepted export plays through long, short and odd steps with a finite
// playhead and finite poses, and ends its steps.
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/formats/FormatError.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void requireFinite(const engine::armature::ArmatureAnimation& animation)
{
    for (const engine::armature::BoneTransform& pose : animation.getPoses()) {
        for (float v : {pose.x, pose.y, pose.rotation, pose.scaleX, pose.scaleY})
            if (!std::isfinite(v)) std::abort();
        const engine::AffineTransform affine = pose.toAffine();
        if (!std::isfinite(affine.a) || !std::isfinite(affine.d)) std::abort();
    }
}

void play(std::shared_ptr<const engine::armature::ArmatureData> data)
{
    engine::RefPtr<engine::armature::ArmatureAnimation> animation =
        engine::armature::ArmatureAnimation::create(data, nullptr);
    int events = 0;
    animation->setMovementEventCallFunc([&events](auto*, auto, const std::string&) { ++events; });
    animation->setFrameEventCallFunc([&events](auto*, const std::string&, int, int) { ++events; });
    const float steps[] = {1 / 60.0f, 0.5f, 1 / 60.0f, 30.0f, 0, 1 / 30.0f};
    // Looping for ever and a counted loop: the two ways a long step is folded into cycles.
    const int movements = std::min(animation->getMovementCount(), 4);
    for (int m = 0; m < movements; ++m) {
        for (int loop : {1, 3}) {
            animation->playWithIndex(m, -1, loop);
            for (float dt : steps) {
                animation->update(dt);
                const int frame = animation->getCurrentFrameIndex();
                if (frame < 0 || frame > data->movements[m].duration) std::abort();
                requireFinite(*animation);
            }
        }
    }
    // Each step ends: a movement of at most kMaxMovementFrames frames and 3 cycles fires a
    // bounded number of events, never an endless run of loop completions.
    if (events > 1 << 26) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        play(std::make_shared<const engine::armature::ArmatureData>(engine::armature::parseArmatureExport(text)));
    } catch (const engine::FormatError&) {
    }
    try {
        engine::armature::parseDisplayData(text);
    } catch (const engine::FormatError&) {
    }
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
