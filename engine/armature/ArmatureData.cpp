// Decoder of armature exports and lookups over the decoded data.
#include "engine/armature/ArmatureData.h"

#include "engine/formats/FormatError.h"
#include "engine/formats/JsonRead.h"

#include <cmath>
#include <numbers>
#include <set>

namespace engine::armature {

using json::getBool;
using json::getFloat;
using json::getInt;
using json::getString;
using json::member;

// The matrix scales first, then rotates, then moves by x and y. With rotation 90 and scale 1 the
// angle is −π/2, so cosA is 0 and sinA is −1: the first pair becomes (0, −1), the image of +x, and
// the second (1, 0), the image of +y.
AffineTransform BoneTransform::toAffine() const
{
    // Clockwise degrees in a y-up space: a positive angle turns +x towards −y.
    float radians = -rotation * std::numbers::pi_v<float> / 180.0f;
    float cosA = std::cos(radians), sinA = std::sin(radians);
    return {cosA * scaleX, sinA * scaleX, -sinA * scaleY, cosA * scaleY, x, y};
}

// Maps progress t in 0..1 between two key frames to a mixing weight. Apart from Hold, the curves
// run from 0 to 1. Hold stays at 0 even for t = 1, so a lerp with it keeps the earlier key's
// values until the next key takes over.
float ease(Easing easing, float t)
{
    switch (easing) {
    case Easing::Hold: return 0;
    case Easing::Linear: return t;
    case Easing::EaseIn: return t * t;
    case Easing::EaseOut: return t * (2 - t);
    // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Easing::EaseInOut: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    // Reached only by a value outside the enumerators, which is then treated as linear.
    return t;
}

// The pointer aims into `bones`, so it lasts only while that vector is unchanged. Null means the
// movement has no track for the bone.
const MovementBoneData* MovementData::bone(int boneIndex) const
{
    for (const MovementBoneData& b : bones)
        if (b.boneIndex == boneIndex) return &b;
    return nullptr;
}

// Also used by the parser while `bones` is still growing, where −1 means "not listed so far".
int ArmatureData::boneIndex(const std::string& boneName) const
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

int ArmatureData::movementIndex(const std::string& movementName) const
{
    for (size_t i = 0; i < movements.size(); ++i)
        if (movements[i].name == movementName) return static_cast<int>(i);
    return -1;
}

// The result points into `movements` and is invalidated when that vector grows or the data is
// destroyed.
const MovementData* ArmatureData::getMovement(const std::string& movementName) const
{
    int i = movementIndex(movementName);
    return i < 0 ? nullptr : &movements[i];
}

std::vector<std::string> ArmatureData::boneNames() const
{
    std::vector<std::string> names;
    for (const BoneData& b : bones) names.push_back(b.name);
    return names;
}

namespace {

// A transform component this large is no pose: far beyond any screen, and big enough for the
// tweening differences of two key frames to overflow into infinity.
constexpr float kMaxTransformValue = 1e6f;

// The limit itself passes: 1e6 and −1e6 are accepted, 1000001 is refused.
float transformValue(const rapidjson::Value& v, const char* name, float fallback)
{
    float value = getFloat(v, name, fallback);
    if (std::fabs(value) > kMaxTransformValue)
        throw FormatError(std::string("armature: \"") + name + "\" is beyond ±1e6");
    return value;
}

// Each component falls back separately, so a record with only "x" keeps the fallback's rotation
// and scales. The callers pass {}, which is no offset and scale 1.
BoneTransform readTransform(const rapidjson::Value& v, const BoneTransform& fallback)
{
    return {transformValue(v, "x", fallback.x), transformValue(v, "y", fallback.y),
            transformValue(v, "rotation", fallback.rotation), transformValue(v, "scaleX", fallback.scaleX),
            transformValue(v, "scaleY", fallback.scaleY)};
}

// The size of a list, refused past `limit`.
const rapidjson::Value& limited(const rapidjson::Value& list, std::size_t limit, const char* what)
{
    // Checked before any element is decoded, so an oversized list costs no decoding work. Exactly
    // `limit` entries are accepted.
    if (list.Size() > limit)
        throw FormatError(std::string("armature: more than ") + std::to_string(limit) + " " + what);
    return list;
}

DisplayData readDisplay(const rapidjson::Value& v)
{
    // The value can be an element of a "displays" list or the root of a standalone document, so
    // its type is checked before any member is read.
    if (!v.IsObject()) throw FormatError("armature: a display record must be an object");
    DisplayData d;
    std::string kind = getString(v, "kind", "frame");
    if (kind == "frame") d.kind = DisplayData::Kind::SpriteFrame;
    else if (kind == "image") d.kind = DisplayData::Kind::Image;
    else throw FormatError("armature: display kind \"" + kind + "\" is not \"frame\" or \"image\"");
    d.name = getString(v, "name");
    if (d.name.empty()) throw FormatError("armature: a display record has no \"name\"");
    d.transform = readTransform(v, {});
    d.anchor = json::getVec2(v, "anchor", d.anchor);
    return d;
}

// A missing "tween" means linear, but an unknown name throws instead of quietly falling back.
Easing readEasing(const rapidjson::Value& v)
{
    std::string name = getString(v, "tween", "linear");
    if (name == "none") return Easing::Hold;
    if (name == "linear") return Easing::Linear;
    if (name == "easeIn") return Easing::EaseIn;
    if (name == "easeOut") return Easing::EaseOut;
    if (name == "easeInOut") return Easing::EaseInOut;
    throw FormatError("armature: tween \"" + name + "\" is unknown");
}

const rapidjson::Value& arrayMember(const rapidjson::Value& v, const char* name, bool required)
{
    // Static because a reference to it is returned; a local array would be gone before the
    // caller's loop ran.
    static const rapidjson::Value empty(rapidjson::kArrayType);
    const rapidjson::Value* m = member(v, name);
    if (!m) {
        if (required) throw FormatError(std::string("armature: no \"") + name + "\" list");
        return empty;
    }
    // An optional list may be absent, but one that is present with another type is still an error.
    if (!m->IsArray()) throw FormatError(std::string("armature: \"") + name + "\" must be an array");
    return *m;
}

// Needs the armature's complete bone list: tracks are resolved to bone indices and their display
// numbers checked against that bone's displays. Call it only after all bones are parsed.
MovementData readMovement(const rapidjson::Value& v, const ArmatureData& armature)
{
    if (!v.IsObject()) throw FormatError("armature: a movement must be an object");
    MovementData m;
    m.name = getString(v, "name");
    if (m.name.empty()) throw FormatError("armature: a movement has no name");
    m.duration = getInt(v, "duration", 1);
    if (m.duration < 1 || m.duration > kMaxMovementFrames)
        throw FormatError("armature: movement \"" + m.name + "\" must last 1.." + std::to_string(kMaxMovementFrames) +
                          " frames");
    m.loop = getBool(v, "loop", true);
    m.blendFrames = getInt(v, "blend", 0);
    m.speed = getFloat(v, "speed", 1);
    // Writing `!(speed > 0)` instead of `speed <= 0` refuses NaN as well.
    if (m.blendFrames < 0 || m.blendFrames > kMaxMovementFrames || !(m.speed > 0) || m.speed > kMaxMovementSpeed)
        throw FormatError("armature: movement \"" + m.name + "\" needs a blend of 0.." +
                          std::to_string(kMaxMovementFrames) + " frames and a speed above 0 and at most 100");
    for (const auto& track : limited(arrayMember(v, "bones", false), kMaxBones, "bone tracks").GetArray()) {
        MovementBoneData b;
        b.bone = getString(track, "bone");
        b.boneIndex = armature.boneIndex(b.bone);
        if (b.boneIndex < 0)
            throw FormatError("armature: movement \"" + m.name + "\" animates unknown bone \"" + b.bone + "\"");
        const BoneData& bone = armature.bones[b.boneIndex];
        for (const auto& f : arrayMember(track, "frames", true).GetArray()) {
            KeyFrame k;
            k.index = getInt(f, "frame", 0);
            // Starting from −1 lets frame 0 pass the "greater than previous" test. With a duration
            // of 10, keys 0, 5, 10 are accepted; 0, 5, 5 and 0, 11 are refused, and so is a track
            // starting at 3. A key may sit exactly on the duration.
            int previous = b.frames.empty() ? -1 : b.frames.back().index;
            if (k.index <= previous || k.index > m.duration || (b.frames.empty() && k.index != 0))
                throw FormatError("armature: key frames of bone \"" + b.bone + "\" in \"" + m.name +
                                  "\" must start at 0 and increase up to the duration");
            k.transform = readTransform(f, {});
            // Without "display" the optional stays empty and the key leaves the shown display
            // alone. An explicit −1 is different: it hides the display.
            if (json::has(f, "display")) {
                int d = getInt(f, "display", -1);
                if (d < -1 || d >= static_cast<int>(bone.displays.size()))
                    throw FormatError("armature: key frame shows display " + std::to_string(d) + " that bone \"" +
                                      b.bone + "\" lacks");
                k.displayIndex = d;
            }
            k.event = getString(f, "event");
            k.easing = readEasing(f);
            b.frames.push_back(std::move(k));
        }
        // Together with the index check this guarantees that each track has a key at frame 0, so
        // readers of a track can rely on a first key.
        if (b.frames.empty()) throw FormatError("armature: bone track \"" + b.bone + "\" has no key frames");
        m.bones.push_back(std::move(b));
    }
    return m;
}

} // namespace

// Sections are read in dependency order: bones before movements, since tracks refer to bones. The
// result is built in a local, so a throw at any point hands the caller nothing half-filled.
ArmatureData parseArmatureExport(const std::string& text)
{
    rapidjson::Document document = json::parse(text, "armature");
    if (getString(document, "format") != "lumicot-armature")
        throw FormatError("armature: \"format\" must be \"lumicot-armature\"");
    // A missing version reads as 0 and is refused too.
    if (getInt(document, "version", 0) != 1) throw FormatError("armature: unsupported version");
    ArmatureData a;
    a.name = getString(document, "name");
    a.frameRate = getFloat(document, "frameRate", 24);
    // The negated range test also catches NaN, which fails both comparisons.
    if (!(a.frameRate >= kMinFrameRate && a.frameRate <= kMaxFrameRate))
        throw FormatError("armature: \"frameRate\" must be 1..240");
    for (const auto& atlas : limited(arrayMember(document, "atlases", false), kMaxAtlases, "atlases").GetArray()) {
        AtlasFiles files{getString(atlas, "index"), getString(atlas, "image")};
        if (files.index.empty()) throw FormatError("armature: an atlas has no \"index\"");
        a.atlases.push_back(std::move(files));
    }
    std::set<std::string> seen;
    for (const auto& v : limited(arrayMember(document, "bones", true), kMaxBones, "bones").GetArray()) {
        BoneData b;
        b.name = getString(v, "name");
        // The insert both tests and records the name; its `second` is false for a repeat.
        if (b.name.empty() || !seen.insert(b.name).second)
            throw FormatError("armature: bone names must be present and unique (\"" + b.name + "\")");
        b.parent = getString(v, "parent");
        if (!b.parent.empty()) {
            // The current bone is appended only at the end of the loop body, so this finds earlier
            // bones only. A bone naming itself or a later one is refused, which rules out cycles
            // and keeps parents ahead of children.
            b.parentIndex = a.boneIndex(b.parent);
            if (b.parentIndex < 0)
                throw FormatError("armature: bone \"" + b.name + "\" names parent \"" + b.parent +
                                  "\" that is not listed before it");
        }
        b.rest = readTransform(v, {});
        // Defaults to the position in the list: the third bone gets 2, so later bones get higher
        // values.
        b.zOrder = getInt(v, "z", static_cast<int>(a.bones.size()));
        for (const auto& d : limited(arrayMember(v, "displays", false), kMaxDisplays, "displays on a bone").GetArray())
            b.displays.push_back(readDisplay(d));
        // Without "display" a bone shows its first entry, or nothing (−1) when its list is empty.
        // With two displays, −1, 0 and 1 are valid.
        b.defaultDisplay = getInt(v, "display", b.displays.empty() ? -1 : 0);
        if (b.defaultDisplay < -1 || b.defaultDisplay >= static_cast<int>(b.displays.size()))
            throw FormatError("armature: bone \"" + b.name + "\" shows a display it lacks");
        a.bones.push_back(std::move(b));
    }
    for (const auto& v : limited(arrayMember(document, "movements", false), kMaxMovements, "movements").GetArray()) {
        MovementData m = readMovement(v, a);
        // `m` is not in the list yet, so a hit means an earlier movement has the same name and
        // would hide this one in name lookups.
        if (a.getMovement(m.name)) throw FormatError("armature: movement \"" + m.name + "\" appears twice");
        a.movements.push_back(std::move(m));
    }
    return a;
}

DisplayData parseDisplayData(const std::string& jsonText)
{
    rapidjson::Document document = json::parse(jsonText, "display record");
    // The record copies its strings, so it outlives the document it was read from.
    return readDisplay(document);
}

DisplayData parseDisplayData(const rapidjson::Value& record) { return readDisplay(record); }

} // namespace engine::armature
