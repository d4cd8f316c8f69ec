// Reading decoration records and answering image, hit-test and outline questions about them.
#include "game/room/DecorationItem.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "game/catalogue/JsonFields.h"
#include "game/catalogue/ResTable.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

// Turns JSON records into decorations and answers questions about them by orientation. Both create
// functions run readFrom, which fills the type, the tile size and quads_, a map from rotation to
// the images of that orientation. The image, flip, activity and hit-test queries go through
// getQuadItem and give a neutral answer when the rotation has no quad. For a downloaded record,
// setFromDownloadedList must come before a full readFrom, because the package directory handed to
// the quads is chosen there. The outline is computed from the tile size on demand and kept in two
// caches.
DecorationItem* DecorationItem::create(const rapidjson::Value& value)
{
    auto* item = new DecorationItem();
    if (!item->readFrom(value, false)) {
        delete item;
        return nullptr;
    }
    // The autorelease pool now owns the creation reference, so a caller that keeps the item must
    // retain it. On the failure path above nothing else refers to the item yet, so a plain delete
    // is enough.
    item->autorelease();
    return item;
}

DecorationItem* DecorationItem::create(const std::string& path)
{
    auto* item = new DecorationItem();
    if (!item->readFrom(path, false)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

void DecorationItem::copyTo(MaterialBase* other, bool baseOnly)
{
    MaterialBase::copyTo(other, baseOnly);
    auto* target = dynamic_cast<DecorationItem*>(other);
    // Another kind of material receives the base fields only. The quads assigned below are the
    // same objects in both items, so a change to one quad shows in both.
    if (baseOnly || !target || target == this) return;
    target->typeId_ = typeId_;
    target->tileSize3D_ = tileSize3D_;
    target->topZ_ = topZ_;
    target->placeOnTop_ = placeOnTop_;
    target->quads_ = quads_;
    target->boundingShape0_ = boundingShape0_;
    target->boundingShape90_ = boundingShape90_;
    target->activityId_ = activityId_;
    target->bubbleId_ = bubbleId_;
    target->bubbleLayer_ = bubbleLayer_;
    target->bubblePosition_ = bubblePosition_;
    target->isSpecial_ = isSpecial_;
    target->status_ = status_;
    target->summaryOnly_ = summaryOnly_;
    target->fromDownloadedList_ = fromDownloadedList_;
}

// The new item still carries its creation reference and is not autoreleased, so the caller has to
// release it. The same holds for copy().
MaterialBase* DecorationItem::clone()
{
    auto* item = new DecorationItem();
    copyTo(item, false);
    return item;
}

DecorationItem* DecorationItem::copy()
{
    return static_cast<DecorationItem*>(clone());
}

bool DecorationItem::readFrom(const rapidjson::Value& value, bool summary)
{
    if (value.IsNull() || !MaterialBase::readFrom(value, summary)) return false;
    summaryOnly_ = summary;
    // A summary stops here: type, size and quads keep their previous or default values, which is
    // why callers check isSummaryOnly() before relying on getTypeId().
    if (summary) return true;

    int type = json::getInt(value, "type_id", -1);
    if (type < 0 || type > 3) return false;
    typeId_ = DecoPosition(type);

    if (const rapidjson::Value* size = json::member(value, "size")) {
        int xw = json::getInt(*size, "xw", -1);
        int yl = json::getInt(*size, "yl", -1);
        float zh = json::getFloat(*size, "zh", kUnsetHeight);
        // xw and yl are required once "size" is present, while a missing zh stays at kUnsetHeight
        // and passes. One side may be zero but not both: 2 × 0 is accepted, 0 × 0 fails the
        // record. Without "size" the default 1 × 1 footprint stands.
        if (xw < 0 || yl < 0 || zh < 0 || xw + yl == 0) return false;
        tileSize3D_ = {float(xw), float(yl), zh};
    }

    float topZ = json::getFloat(value, "top_z", -1);
    if (topZ >= 0) topZ_ = topZ;
    // Needs a footprint with area, so a 2 × 0 item never gets the flag, whatever the record says.
    placeOnTop_ = json::getInt(value, "place_on_top", 0) != 0 && tileSize3D_.xw > 0 && tileSize3D_.yl > 0;

    const rapidjson::Value* quads = json::member(value, "quads");
    if (!quads || !quads->IsArray() || quads->Empty()) return false;
    const std::string packageDirectory =
        fromDownloadedList_ ? ResTable::getPackageDirectory(id_, false) : std::string();
    for (const rapidjson::Value& element : quads->GetArray()) {
        if (!element.IsObject()) continue;
        engine::RefPtr<DecorationQuadItem> quad = new DecorationQuadItem();
        quad->release(); // the RefPtr holds the only reference
        // A quad that fails to read is dropped and freed with its RefPtr, and the record still
        // loads; canRotateTo then answers false for that orientation.
        if (quad->readFrom(element, packageDirectory)) addQuadItem(quad);
    }

    int activity = json::getInt(value, "activity_id", -1);
    if (activity >= 0) activityId_ = activity;
    bubbleId_ = json::getInt(value, "bubble_id", 0);
    int bubbleLayer = json::getInt(value, "bubble_layer", -1);
    if (bubbleLayer >= 0) {
        bubbleLayer_ = bubbleLayer;
        if (const rapidjson::Value* position = json::member(value, "bubble_position")) {
            bubblePosition_ = {json::getFloat(*position, "x", -1), json::getFloat(*position, "y", -1)};
        }
    }
    isSpecial_ = json::getInt(value, "is_special", 0) != 0;
    int status = json::getInt(value, "status", -1);
    if (status >= 0) status_ = int8_t(status);
    return true;
}

bool DecorationItem::writeTo(rapidjson::Value& value, rapidjson::Document& doc, bool flag)
{
    return MaterialBase::writeTo(value, doc, flag);
}

bool DecorationItem::writeTo(const std::string& path)
{
    rapidjson::Document doc;
    // A new rapidjson Document is null, and members can be added only to an object. The document
    // serves both as the value to fill and as the owner of the allocator.
    doc.SetObject();
    writeTo(doc, doc, false);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return engine::FileUtils::getInstance()->writeStringToFile(buffer.GetString(), path);
}

void DecorationItem::clearTextureCache()
{
    auto& cache = engine::TextureCache::getInstance();
    for (const auto& [rotation, quad] : quads_) {
        for (const auto& [index, layer] : quad->getLayers()) {
            // Removal works by key, so the key is built by the same getImageFile that gives
            // callers their image paths.
            cache.removeTextureForKey(getImageFile(layer->getUrl()));
        }
    }
}

bool DecorationItem::canRotateTo(DecorationRotation rotation) const
{
    if (rotation == RotationNone) return false;
    DecorationQuadItem* quad = getQuadItem(rotation);
    return quad && !quad->getLayers().empty();
}

DecorationQuadItem* DecorationItem::getQuadItem(DecorationRotation rotation) const
{
    auto it = quads_.find(rotation);
    return it == quads_.end() ? nullptr : it->second.get();
}

std::vector<DecorationLayerItem*> DecorationItem::getLayerItems(DecorationRotation rotation) const
{
    DecorationQuadItem* quad = getQuadItem(rotation);
    return quad ? quad->getLayerItems() : std::vector<DecorationLayerItem*>();
}

// Internal items resolve through the search paths; others get a path inside their package, without
// a check that the file exists.
std::string DecorationItem::getImageFile(const std::string& name) const
{
    if (isInternal_) return engine::FileUtils::getInstance()->fullPathForFilename(name);
    return ResTable::getPackageDirectory(id_, false) + "/" + name;
}

std::string DecorationItem::getImageFile(DecorationRotation rotation, int layerIndex) const
{
    if (rotation == RotationNone || layerIndex < 0) return {};
    DecorationQuadItem* quad = getQuadItem(rotation);
    if (!quad) return {};
    // layerIndex is the key of the layer in the map, not its position, so gaps between indices are
    // allowed.
    auto it = quad->getLayers().find(layerIndex);
    if (it == quad->getLayers().end()) return {};
    return getImageFile(it->second->getUrl());
}

bool DecorationItem::getFlipX(DecorationRotation rotation, int layerIndex) const
{
    DecorationQuadItem* quad = getQuadItem(rotation);
    if (!quad) return false;
    auto it = quad->getLayers().find(layerIndex);
    return it != quad->getLayers().end() && it->second->getFlipX();
}

engine::Vec2 DecorationItem::getActivityPosition(DecorationRotation rotation) const
{
    DecorationQuadItem* quad = getQuadItem(rotation);
    return quad ? quad->getActivityPosition() : engine::Vec2();
}

int DecorationItem::getActivityLayer(DecorationRotation rotation) const
{
    DecorationQuadItem* quad = getQuadItem(rotation);
    return quad ? quad->getActivityLayer() : -1;
}

bool DecorationItem::hasPhysicsBody(DecorationRotation rotation) const
{
    DecorationQuadItem* quad = getQuadItem(rotation);
    return quad && quad->hasPhysicsBody();
}

bool DecorationItem::containsPoint(const engine::Vec2& point, DecorationRotation rotation) const
{
    if (rotation == RotationNone) return false;
    DecorationQuadItem* quad = getQuadItem(rotation);
    return quad && quad->containsPoint(point);
}

// Returns a reference to the cache, whose contents change at the next rebuild. A change of tile
// size does not clear the cache, so pass `rebuild` after one. An item without a height gets the
// cache as it stands.
const std::vector<engine::Vec2>& DecorationItem::getBoundingShape(DecorationRotation rotation, bool rebuild)
{
    const bool unrotated = rotation == Rotation0 || rotation == Rotation180;
    std::vector<engine::Vec2>& cache = unrotated ? boundingShape0_ : boundingShape90_;
    if (!hasHeight()) return cache;
    if (!cache.empty() && !rebuild) return cache;

    // A quarter turn swaps the two footprint sides, so a 2 × 4 item is outlined as 4 × 2.
    const float a = unrotated ? tileSize3D_.xw : tileSize3D_.yl;
    const float b = unrotated ? tileSize3D_.yl : tileSize3D_.xw;
    const float zh = tileSize3D_.zh;
    // Corners run counter-clockwise from the left one. For a = 2, b = 4, zh = 1 they are (0,1),
    // (1,0), (3,2), (3,3), (2,4), (0,2).
    cache = {{0, a / 2}, {a / 2, 0}, {(a + b) / 2, b / 2}};
    // At zero height the raised corners would repeat the ground ones, so the footprint is closed
    // with its back corner alone, (2,3) in the same example.
    if (zh <= 0) {
        cache.push_back({b / 2, (a + b) / 2});
    } else {
        cache.push_back({(a + b) / 2, b / 2 + zh});
        cache.push_back({b / 2, (a + b) / 2 + zh});
        cache.push_back({0, a / 2 + zh});
    }
    return cache;
}

void DecorationItem::addQuadItem(DecorationQuadItem* quad)
{
    if (!quad || quad->getRotation() == RotationNone) return;
    // A second quad for the same rotation replaces the first.
    quads_[quad->getRotation()] = quad;
}
