// One tile layer of a map as a node: draws its tiles from one tileset in isometric order.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/tmx/TMXLayerInfo.h"
#include "engine/tmx/TMXMapInfo.h"
#include "engine/tmx/TMXTilesetInfo.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

// The layer draws from one tileset (a map gives it the tileset of its first tile); ids that
// set does not hold are not drawn. The layer keeps its own copy of the tile ids. A tile image is placed with its bottom-left
// corner on the bottom-left corner of its cell's bounding box, so an image larger than a cell
// reaches right and up from there. Cells are drawn row after row along tile y, and along tile
// x within a row, so every cell is drawn after the cells behind it.
class TMXLayer : public Node {
public:
    // nullptr when the tileset's image cannot be loaded.
    static TMXLayer* create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    static TMXLayer* create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, const Size& mapTileSize,
                            TMXOrientation orientation);
    bool initWithTilesetInfo(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, const Size& mapTileSize,
                             TMXOrientation orientation);

    const std::string& getLayerName() const { return layerName_; }
    void setLayerName(const std::string& name) { layerName_ = name; }
    const Size& getLayerSize() const { return layerSize_; }
    const Size& getMapTileSize() const { return mapTileSize_; }
    TMXTilesetInfo* getTileSet() const { return tileset_.get(); }
    const std::vector<uint32_t>& getTiles() const { return tiles_; }
    const TMXProperties& getProperties() const { return properties_; }

    // The id at a cell with its flip flags, 0 for an empty cell or one outside the layer.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate) const;
    // Bottom-left of the cell's bounding box in the layer's space.
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;

    // Linear (smooth) or nearest filtering of the layer's textures.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    Texture* textureFor(uint32_t id, Rect& pixels) const;

    std::string layerName_;
    Size layerSize_;
    Size mapTileSize_;
    TMXOrientation orientation_ = TMXOrientation::Isometric;
    RefPtr<TMXTilesetInfo> tileset_;
    std::vector<uint32_t> tiles_;
    TMXProperties properties_;
    RefPtr<Texture> texture_;                       // the tileset's image
    std::map<uint32_t, RefPtr<Texture>> tileTextures_; // or one per tile, by id in the set
};

} // namespace engine
