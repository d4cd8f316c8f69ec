// The images of one orientation of a decoration, layer by layer.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/room/DecorationLayerItem.h"

#include <map>

class DecorationQuadItem : public engine::Ref {
public:
    static DecorationQuadItem* create(const rapidjson::Value& value,
                                      const std::string& packageDirectory = {});
    static DecorationQuadItem* create(DecorationRotation rotation, bool flipX);
    DecorationQuadItem() = default;
    bool init() { return true; }

    // Needs "rotation" (0, 90, 180 or 270), "flip_x" and a non-empty "layers" array.
    bool readFrom(const rapidjson::Value& value, const std::string& packageDirectory = {});
    bool writeTo(rapidjson::Value&, rapidjson::Document&) const { return true; }

    // Stores the layer under its index, replacing one already there, and stamps this quad's
    // rotation and flip on it.
    void addLayerItem(DecorationLayerItem* layer);
    // Layers 0..n-1 in index order; a missing index is skipped.
    std::vector<DecorationLayerItem*> getLayerItems() const;
    bool hasPhysicsBody() const;
    bool containsPoint(const engine::Vec2& point) const;

    DecorationRotation getRotation() const { return rotation_; }
    bool getFlipX() const { return flipX_; }
    int8_t getActivityLayer() const { return activityLayer_; }
    const engine::Vec2& getActivityPosition() const { return activityPosition_; }
    const std::map<int, engine::RefPtr<DecorationLayerItem>>& getLayers() const { return layers_; }

private:
    DecorationRotation rotation_ = RotationNone;
    bool flipX_ = false;
    int8_t activityLayer_ = 0;
    engine::Vec2 activityPosition_;
    std::map<int, engine::RefPtr<DecorationLayerItem>> layers_;
};

// The rotation a JSON "rotation" in degrees stands for; RotationNone for any other angle.
DecorationRotation rotationFromDegrees(int degrees);
