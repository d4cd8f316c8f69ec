// One image of one orientation of a decoration, with its hit-test polygons.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "game/room/DecorationTypes.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

// A convex polygon in image pixels, y up, origin at the bottom-left.
using DecorationPolygon = std::vector<engine::Vec2>;

class DecorationLayerItem : public engine::Ref {
public:
    // `packageDirectory` is where a downloaded decoration keeps its files; empty for shipped
    // decorations, whose outline files resolve through the search paths.
    static DecorationLayerItem* create(const rapidjson::Value& value,
                                       const std::string& packageDirectory = {});
    static DecorationLayerItem* create(const std::string& url, DecorationRotation rotation, bool flipX,
                                       uint8_t index, const engine::Vec2& offset);
    DecorationLayerItem() = default;
    bool init() { return true; }

    bool readFrom(const rapidjson::Value& value, const std::string& packageDirectory = {});
    bool writeTo(rapidjson::Value&, rapidjson::Document&) const { return true; }

    // `point` in the layer's image pixels.
    bool containsPoint(const engine::Vec2& point) const;

    // Reads an outline file exported by the physics body editor: the image size and the
    // polygons of the body called `name` (the first body when `name` is empty). False when
    // the file holds no such body.
    static bool physicsBodyFromFile(const std::string& path, engine::Size& outImageSize,
                                    std::vector<DecorationPolygon>& outShapes,
                                    const std::string& name);

    uint8_t getIndex() const { return index_; }
    void setIndex(uint8_t index) { index_ = index; }
    DecorationRotation getRotation() const { return rotation_; }
    void setRotation(DecorationRotation rotation) { rotation_ = rotation; }
    const std::string& getUrl() const { return url_; }
    const engine::Size& getImageSize() const { return imageSize_; }
    bool getFlipX() const { return flipX_; }
    void setFlipX(bool flip) { flipX_ = flip; }
    const engine::Vec2& getOffset() const { return offset_; }
    const std::string& getPhysicsBody() const { return physicsBody_; }
    const std::vector<DecorationPolygon>& getShapes() const { return shapes_; }

private:
    uint8_t index_ = 255;
    DecorationRotation rotation_ = RotationNone;
    std::string url_;
    engine::Size imageSize_;
    bool flipX_ = false;
    engine::Vec2 offset_;
    std::string physicsBody_;
    std::vector<DecorationPolygon> shapes_;
};

// True when `point` lies inside `polygon` or on its edge.
bool polygonContainsPoint(const DecorationPolygon& polygon, const engine::Vec2& point);
