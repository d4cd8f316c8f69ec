// A map file as a node.
#include "engine/tmx/TMXTiledMap.h"

#include "engine/base/Log.h"

namespace engine {

// Builds a node tree from a parsed map. Both create methods allocate a node, let TMXMapInfo read
// the file or text, and pass the result to initWithMapInfo, which copies the map's data and adds
// one child per layer. If any step fails the half-built node is deleted, so callers get a complete
// map or nullptr. Layers are afterwards looked up among the current children, so one removed or
// taken out is no longer found.
TMXTiledMap* TMXTiledMap::create(const std::string& file)
{
    auto* map = new TMXTiledMap();
    if (map->initWithTMXFile(file)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& xml, const std::string& resourcePath)
{
    auto* map = new TMXTiledMap();
    if (map->initWithXML(xml, resourcePath)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

bool TMXTiledMap::initWithTMXFile(const std::string& file)
{
    if (!Node::init()) return false;
    // Keeps the parsed data alive while the layers are built from it.
    RefPtr<TMXMapInfo> info = TMXMapInfo::create(file);
    return info && initWithMapInfo(info.get());
}

bool TMXTiledMap::initWithXML(const std::string& xml, const std::string& resourcePath)
{
    if (!Node::init()) return false;
    RefPtr<TMXMapInfo> info = TMXMapInfo::createWithXML(xml, resourcePath);
    return info && initWithMapInfo(info.get());
}

bool TMXTiledMap::initWithMapInfo(TMXMapInfo* info)
{
    mapSize_ = info->mapSize;
    tileSize_ = info->tileSize;
    orientation_ = info->orientation;
    properties_ = info->properties;
    // Copies references, not groups, so the groups outlive the map info.
    objectGroups_ = info->objectGroups;
    if (orientation_ == TMXOrientation::Isometric) {
        // Each tile along either axis moves half a tile across and down: 10 × 6 tiles of 64 × 32
        // pixels give half = 8 and a size of 512 × 256.
        const float half = (mapSize_.width + mapSize_.height) / 2;
        setContentSize({half * tileSize_.width, half * tileSize_.height});
    } else {
        setContentSize({mapSize_.width * tileSize_.width, mapSize_.height * tileSize_.height});
    }
    int index = 0;
    for (const RefPtr<TMXLayerInfo>& layerInfo : info->layers) {
        // A layer draws from the tileset of its first tile; an empty layer needs none.
        TMXTilesetInfo* tileset = nullptr;
        for (uint32_t gid : layerInfo->tiles) {
            if ((gid & ~kTMXFlipFlags) != 0) {
                tileset = info->tilesetForGID(gid);
                break;
            }
        }
        TMXLayer* layer = TMXLayer::create(tileset, layerInfo.get(), info);
        if (!layer) {
            log("TMX: map refused: layer '%s' cannot be built", layerInfo->name.c_str());
            return false;
        }
        addChild(layer, index, index);
        ++index;
    }
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const
{
    for (Node* child : getChildren()) {
        // The cast skips children of other types, which may have been added to the map as to any
        // node.
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer && layer->getLayerName() == name) return layer;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const
{
    for (const RefPtr<TMXObjectGroup>& group : objectGroups_) {
        if (group->groupName == name) return group.get();
    }
    return nullptr;
}

void TMXTiledMap::removeLayer(const std::string& name)
{
    if (TMXLayer* layer = getLayer(name)) removeChild(layer, true);
}

bool TMXTiledMap::takeLayerOut(TMXLayer* layer, Node* parent, int localZOrder)
{
    if (!layer || !parent || layer->getParent() != this) return false;
    // Removing the layer drops the map's reference, which may be the last one; this one keeps the
    // layer alive until the new parent has it.
    RefPtr<TMXLayer> keep(layer);
    removeChild(layer, false);
    layer->setPosition(getPosition() + layer->getPosition());
    parent->addChild(layer, localZOrder);
    return true;
}

} // namespace engine
