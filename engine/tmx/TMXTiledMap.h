// A map file as a node: one child layer per tile layer, object groups, map sizes.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/tmx/TMXLayer.h"
#include "engine/tmx/TMXMapInfo.h"
#include "engine/tmx/TMXObjectGroup.h"

#include <string>
#include <vector>

namespace engine {

// Layers are children in file order with z-order and tag equal to their index. The content
// size is the map's pixel size: ((W + H) / 2 · tw, (W + H) / 2 · th) for isometric maps,
// (W · tw, H · th) for orthogonal ones.
class TMXTiledMap : public Node {
public:
    // nullptr when the file cannot be loaded (the reason is logged).
    static TMXTiledMap* create(const std::string& file);
    static TMXTiledMap* createWithXML(const std::string& xml, const std::string& resourcePath);
    bool initWithTMXFile(const std::string& file);
    bool initWithXML(const std::string& xml, const std::string& resourcePath);

    const Size& getMapSize() const { return mapSize_; }
    const Size& getTileSize() const { return tileSize_; }
    TMXOrientation getMapOrientation() const { return orientation_; }
    const TMXProperties& getProperties() const { return properties_; }

    // A layer child of that name, nullptr when there is none (or it was removed).
    TMXLayer* getLayer(const std::string& name) const;
    TMXObjectGroup* getObjectGroup(const std::string& name) const;
    const std::vector<RefPtr<TMXObjectGroup>>& getObjectGroups() const { return objectGroups_; }

    void removeLayer(const std::string& name);
    // Moves the layer out of the map into `parent` with the given z-order, placed where the
    // map's position would put it, so that a parent sharing the map's space shows it unmoved.
    bool takeLayerOut(TMXLayer* layer, Node* parent, int localZOrder);

protected:
    bool initWithMapInfo(TMXMapInfo* info);

private:
    Size mapSize_;
    Size tileSize_;
    TMXOrientation orientation_ = TMXOrientation::Orthogonal;
    TMXProperties properties_;
    std::vector<RefPtr<TMXObjectGroup>> objectGroups_;
};

} // namespace engine
