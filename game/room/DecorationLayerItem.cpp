// Layer records, outline files and the point-in-polygon test behind decoration hit tests.
#include "game/room/DecorationLayerItem.h"

#include "engine/platform/FileUtils.h"
#include "game/catalogue/JsonFields.h"
#include "game/catalogue/JsonParse.h"

#include <algorithm>

// Builds the image layers of a decoration and decides whether a point hits one. readFrom takes the
// layer's fields from JSON and, when a physics body is named, has physicsBodyFromFile load the
// image size and polygons into imageSize_ and shapes_. containsPoint then tests the point against
// those polygons with polygonContainsPoint, so a layer without a loaded outline is never hit.
DecorationLayerItem* DecorationLayerItem::create(const rapidjson::Value& value,
                                                 const std::string& packageDirectory)
{
    auto* layer = new DecorationLayerItem();
    if (!layer->readFrom(value, packageDirectory)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// No outline is loaded on this path, so containsPoint answers false for such a layer.
DecorationLayerItem* DecorationLayerItem::create(const std::string& url, DecorationRotation rotation,
                                                 bool flipX, uint8_t index, const engine::Vec2& offset)
{
    auto* layer = engine::createAutoreleased<DecorationLayerItem>();
    layer->url_ = url;
    layer->rotation_ = rotation;
    layer->flipX_ = flipX;
    layer->index_ = index;
    layer->offset_ = offset;
    return layer;
}

// Rotation and flip are not read here; they keep their values until setRotation and setFlipX are
// called.
bool DecorationLayerItem::readFrom(const rapidjson::Value& value, const std::string& packageDirectory)
{
    if (!json::has(value, "index") || !json::has(value, "url")) return false;
    // The fallback -1 wraps to 255, the same value as the field's default.
    index_ = uint8_t(json::getInt(value, "index", -1));
    url_ = json::getString(value, "url");
    offset_ = {json::getFloat(value, "offset_x", 0), json::getFloat(value, "offset_y", 0)};
    const rapidjson::Value* body = json::member(value, "physics_body");
    if (body && body->IsString()) {
        physicsBody_ = body->GetString();
        // A downloaded decoration brings its outlines in its package; the search paths do not
        // reach the download directory.
        std::string path = physicsBody_;
        if (!packageDirectory.empty()) {
            std::string inPackage = packageDirectory + "/" + physicsBody_;
            auto* files = engine::FileUtils::getInstance();
            // The outline may lie in the package under its enciphered or its plain name; either
            // one selects the package, and the plain path is passed on.
            if (files->isFileExist(JsonParse::getEncipheredPath(inPackage)) || files->isFileExist(inPackage)) {
                path = inPackage;
            }
        }
        // The result is ignored on purpose of loading: without a usable outline the layer still
        // counts as read, it just has no shapes. The empty name picks the first body.
        physicsBodyFromFile(path, imageSize_, shapes_, "");
    }
    return true;
}

bool polygonContainsPoint(const DecorationPolygon& polygon, const engine::Vec2& p)
{
    const size_t n = polygon.size();
    if (n < 3) return false;
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const engine::Vec2& a = polygon[i];
        const engine::Vec2& b = polygon[j];
        // On an edge counts as inside.
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // A zero cross product only puts p on the endless line through a and b; the range checks
        // limit it to the edge itself.
        if (cross == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
            p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y)) {
            return true;
        }
        // Counts the edges crossed by a ray to the right; an odd count means inside. In the square
        // (0,0) to (4,4), point (1,2) crosses only the edge at x = 4. The uneven comparison counts
        // a vertex at p's height for one side only and keeps b.y - a.y from being zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            float x = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

bool DecorationLayerItem::containsPoint(const engine::Vec2& point) const
{
    engine::Vec2 p = point;
    // The polygons describe the unflipped image, so the point is mirrored instead: at width 100, x
    // = 30 becomes 70.
    if (flipX_) p.x = imageSize_.width - p.x;
    for (const DecorationPolygon& shape : shapes_) {
        if (polygonContainsPoint(shape, p)) return true;
    }
    return false;
}

bool DecorationLayerItem::physicsBodyFromFile(const std::string& path, engine::Size& outImageSize,
                                              std::vector<DecorationPolygon>& outShapes,
                                              const std::string& name)
{
    outShapes.clear();
    rapidjson::Document doc = JsonParse::readFile(path);
    const rapidjson::Value* bodies = doc.IsObject() ? json::member(doc, "rigidBodies") : nullptr;
    if (!bodies || !bodies->IsArray()) return false;

    const rapidjson::Value* body = nullptr;
    for (const rapidjson::Value& element : bodies->GetArray()) {
        if (name.empty() || json::getString(element, "name") == name) {
            body = &element;
            break;
        }
    }
    if (!body || !body->IsObject()) return false;

    const rapidjson::Value* size = json::member(*body, "imageSize");
    if (size) outImageSize = {json::getFloat(*size, "width", 0), json::getFloat(*size, "height", 0)};
    // Both coordinates are fractions of the image width, y included: in a 200 × 100 image, y =
    // 0.25 becomes 50 pixels. Without "imageSize" the width the caller passed in is used.
    const float scale = outImageSize.width;

    const rapidjson::Value* polygons = json::member(*body, "polygons");
    // The body was found, so this is a success with no shapes.
    if (!polygons || !polygons->IsArray()) return true;
    for (const rapidjson::Value& points : polygons->GetArray()) {
        if (!points.IsArray()) continue;
        DecorationPolygon polygon;
        // Vertices are stored in reverse file order; the point test gives the same answer for
        // either direction.
        for (auto it = points.End(); it != points.Begin();) {
            --it;
            polygon.push_back({json::getFloat(*it, "x", 0) * scale, json::getFloat(*it, "y", 0) * scale});
        }
        outShapes.push_back(std::move(polygon));
    }
    return true;
}
