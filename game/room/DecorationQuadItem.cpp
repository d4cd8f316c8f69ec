// Reading a decoration's orientation and testing points against its layers.
#include "game/room/DecorationQuadItem.h"

#include "game/catalogue/JsonFields.h"

// Builds one orientation of a decoration from JSON and answers hit tests over its layers. Reading
// takes the rotation and flip first, because addLayerItem stamps both on a layer as it stores it.
// The layers sit in a map keyed by their own index, which the listing and the point tests then
// walk. An angle other than the four listed becomes RotationNone, and that makes the whole read
// fail.
DecorationRotation rotationFromDegrees(int degrees)
{
    switch (degrees) {
    case 0: return Rotation0;
    case 90: return Rotation90;
    case 180: return Rotation180;
    case 270: return Rotation270;
    default: return RotationNone;
    }
}

// Returns null when readFrom refuses the value; the half-read quad is deleted before it was ever
// handed to autorelease.
DecorationQuadItem* DecorationQuadItem::create(const rapidjson::Value& value,
                                               const std::string& packageDirectory)
{
    auto* quad = new DecorationQuadItem();
    if (!quad->readFrom(value, packageDirectory)) {
        delete quad;
        return nullptr;
    }
    quad->autorelease();
    return quad;
}

DecorationQuadItem* DecorationQuadItem::create(DecorationRotation rotation, bool flipX)
{
    auto* quad = engine::createAutoreleased<DecorationQuadItem>();
    quad->rotation_ = rotation;
    quad->flipX_ = flipX;
    return quad;
}

bool DecorationQuadItem::readFrom(const rapidjson::Value& value, const std::string& packageDirectory)
{
    if (!json::has(value, "rotation") || !json::has(value, "flip_x")) return false;
    rotation_ = rotationFromDegrees(json::getInt(value, "rotation", -1));
    if (rotation_ == RotationNone) return false;
    flipX_ = json::getInt(value, "flip_x", 0) != 0;
    int activityLayer = json::getInt(value, "activity_layer", -1);
    if (activityLayer >= 0) {
        activityLayer_ = int8_t(activityLayer);
        if (const rapidjson::Value* position = json::member(value, "activity_position")) {
            activityPosition_ = {json::getFloat(*position, "x", 0), json::getFloat(*position, "y", 0)};
        }
    }
    const rapidjson::Value* layers = json::member(value, "layers");
    if (!layers || !layers->IsArray() || layers->Empty()) return false;
    for (const rapidjson::Value& element : layers->GetArray()) {
        if (!element.IsObject()) continue;
        engine::RefPtr<DecorationLayerItem> layer = new DecorationLayerItem();
        layer->release(); // the RefPtr holds the only reference
        // A layer that cannot be read is dropped without failing the quad, so a true result does
        // not promise an entry in layers_.
        if (layer->readFrom(element, packageDirectory)) addLayerItem(layer);
    }
    return true;
}

void DecorationQuadItem::addLayerItem(DecorationLayerItem* layer)
{
    if (!layer) return;
    layer->setRotation(rotation_);
    layer->setFlipX(flipX_);
    layers_[layer->getIndex()] = layer;
}

std::vector<DecorationLayerItem*> DecorationQuadItem::getLayerItems() const
{
    std::vector<DecorationLayerItem*> result;
    const int count = int(layers_.size());
    for (int index = 0; index < count; ++index) {
        auto it = layers_.find(index);
        if (it != layers_.end()) result.push_back(it->second.get());
    }
    return result;
}

bool DecorationQuadItem::hasPhysicsBody() const
{
    // Without this test a quad with no layers would pass the loop and count as having a body. One
    // layer without shapes is enough for false.
    if (layers_.empty()) return false;
    for (const auto& [index, layer] : layers_) {
        if (layer->getShapes().empty()) return false;
    }
    return true;
}

bool DecorationQuadItem::containsPoint(const engine::Vec2& point) const
{
    for (const auto& [index, layer] : layers_) {
        // The point is moved into the layer's own coordinates: with an offset of (10, 4), the quad
        // point (12, 9) is tested as (2, 5).
        if (layer->containsPoint(point - layer->getOffset())) return true;
    }
    return false;
}
