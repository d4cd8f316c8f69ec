// Plain description of an armature export: bones, their display records, movements.
#pragma once

#include "engine/base/Geometry.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine::armature {

// Translation, rotation (degrees, clockwise) and scale of a bone relative to its parent.
struct BoneTransform {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    constexpr bool operator==(const BoneTransform&) const = default;

    // Key frames store offsets from the rest pose: positions and rotations add, scales multiply.
    BoneTransform appliedTo(const BoneTransform& rest) const
    {
        return {rest.x + x, rest.y + y, rest.rotation + rotation, rest.scaleX * scaleX, rest.scaleY * scaleY};
    }
    static BoneTransform lerp(const BoneTransform& a, const BoneTransform& b, float t)
    {
        auto mix = [t](float p, float q) { return p + (q - p) * t; };
        return {mix(a.x, b.x), mix(a.y, b.y), mix(a.rotation, b.rotation), mix(a.scaleX, b.scaleX),
                mix(a.scaleY, b.scaleY)};
    }
    // Child space → parent space.
    AffineTransform toAffine() const;
};

// One entry of a bone's display list: a picture drawn at the bone with its own offset.
struct DisplayData {
    enum class Kind { SpriteFrame, Image };
    Kind kind = Kind::SpriteFrame;
    std::string name; // frame name, or image file path
    BoneTransform transform;
    Vec2 anchor{0.5f, 0.5f};
    constexpr bool operator==(const DisplayData&) const = default;
};

struct BoneData {
    std::string name;
    std::string parent; // empty for a root bone
    int parentIndex = -1;
    BoneTransform rest;
    int zOrder = 0;
    std::vector<DisplayData> displays;
    int defaultDisplay = 0; // -1 shows nothing
};

enum class Easing { Hold, Linear, EaseIn, EaseOut, EaseInOut };
float ease(Easing easing, float t);

struct KeyFrame {
    int index = 0; // frame number inside the movement
    BoneTransform transform; // offset from the bone's rest pose
    std::optional<int> displayIndex; // shown from this frame on, when given
    std::string event; // frame event fired when the playhead reaches this frame
    Easing easing = Easing::Linear; // how the values move towards the next key frame
};

struct MovementBoneData {
    std::string bone;
    int boneIndex = -1;
    std::vector<KeyFrame> frames; // strictly increasing indices, the first at 0
};

struct MovementData {
    std::string name;
    int duration = 1;      // frames in one cycle
    bool loop = false;     // default when played without a loop count
    int blendFrames = 0;   // default blend from the previous pose
    float speed = 1;       // this movement's own rate factor
    std::vector<MovementBoneData> bones;

    const MovementBoneData* bone(int boneIndex) const;
};

struct AtlasFiles {
    std::string index; // .plist, relative to the export
    std::string image; // atlas picture, relative to the export
};

struct ArmatureData {
    std::string name;
    float frameRate = 24;
    std::vector<AtlasFiles> atlases;
    std::vector<BoneData> bones; // parents come before their children
    std::vector<MovementData> movements;

    int boneIndex(const std::string& name) const;
    const MovementData* getMovement(const std::string& name) const;
    int movementIndex(const std::string& name) const;
    std::vector<std::string> boneNames() const;
};

// What a decoder accepts. Our exports stay far inside these; a file beyond them is hostile or
// broken, and taking it would let one step of the playhead run away (a huge frame rate or speed)
// or the data grow without bound.
inline constexpr float kMinFrameRate = 1, kMaxFrameRate = 240;
inline constexpr float kMaxMovementSpeed = 100;
inline constexpr int kMaxMovementFrames = 1 << 16; // duration and blend
inline constexpr std::size_t kMaxBones = 1024, kMaxDisplays = 256, kMaxMovements = 1024, kMaxAtlases = 64;

// Decoders; both throw FormatError on anything malformed or beyond the limits above.
ArmatureData parseArmatureExport(const std::string& text);
// One display record as it appears in a bone's "displays" list, standing alone.
DisplayData parseDisplayData(const std::string& jsonText);
DisplayData parseDisplayData(const rapidjson::Value& record);

} // namespace engine::armature
