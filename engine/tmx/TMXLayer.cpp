// One tile layer of a map as a node.
#include "engine/tmx/TMXLayer.h"

#include "engine/base/Log.h"
#include "engine/render/QuadCorners.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/tmx/TMXLimits.h"

#include <utility>

namespace engine {

// Builds a node from a layer's parsed data and draws its cells as textured quads. Both create
// overloads lead to initWithTilesetInfo, which checks the data, copies the ids, loads the
// tileset's images and derives content size and position from the orientation. draw then walks the
// copied ids, asks textureFor for a texture and its pixel rectangle and getPositionAt for the
// place, and passes each quad to the renderer.
TMXLayer* TMXLayer::create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    return create(tileset, layerInfo, mapInfo->tileSize, mapInfo->orientation);
}

TMXLayer* TMXLayer::create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, const Size& mapTileSize,
                           TMXOrientation orientation)
{
    auto* layer = new TMXLayer();
    if (layer->initWithTilesetInfo(tileset, layerInfo, mapTileSize, orientation)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, const Size& mapTileSize,
                                   TMXOrientation orientation)
{
    if (!Node::init() || !layerInfo) return false;
    // Layers built in code come through here too, so the size is checked again before it counts cells.
    if (!isTMXSize(layerInfo->layerSize)) {
        log("TMX: layer '%s' size outside 1..4096", layerInfo->name.c_str());
        return false;
    }
    const std::size_t cells = std::size_t(layerInfo->layerSize.width) * std::size_t(layerInfo->layerSize.height);
    // A 10 by 8 layer must bring exactly 80 ids. draw and getTileGIDAt index tiles_ by row * width
    // + column and rely on this.
    if (layerInfo->tiles.size() != cells) {
        log("TMX: layer '%s' has %zu tiles for %zu cells", layerInfo->name.c_str(), layerInfo->tiles.size(), cells);
        return false;
    }
    layerName_ = layerInfo->name;
    layerSize_ = layerInfo->layerSize;
    mapTileSize_ = mapTileSize;
    orientation_ = orientation;
    tileset_ = tileset;
    tiles_ = layerInfo->tiles;
    properties_ = layerInfo->properties;
    // A null tileset is accepted: the layer keeps its ids and size, but textureFor finds no
    // texture, so nothing is drawn.
    if (tileset) {
        TextureCache& cache = TextureCache::getInstance();
        if (!tileset->sourceImage.empty()) {
            texture_ = cache.addImage(tileset->sourceImage);
            if (!texture_) {
                log("TMX: layer '%s': cannot load tileset image '%s'", layerName_.c_str(),
                    tileset->sourceImage.c_str());
                return false;
            }
        }
        // Every tile image is loaded up front, and one failure refuses the whole layer; create
        // then deletes the half-built node.
        for (const auto& [id, image] : tileset->tileImages) {
            Texture* texture = cache.addImage(image.source);
            if (!texture) {
                log("TMX: layer '%s': cannot load tile image '%s'", layerName_.c_str(), image.source.c_str());
                return false;
            }
            tileTextures_[id] = texture;
        }
    }
    setAnchorPoint({0, 0});
    setVisible(layerInfo->visible);
    setOpacity(layerInfo->opacity);
    const float w = layerSize_.width, h = layerSize_.height, tw = mapTileSize_.width, th = mapTileSize_.height;
    const Vec2 o = layerInfo->offset;
    // The offset counts tiles, and y is negated because tile rows run down while node y runs up.
    // For 10 by 8 cells of 64 by 32, the isometric size is 576 by 288, and an offset of (2, 1)
    // puts the layer at (32, -48).
    if (orientation_ == TMXOrientation::Isometric) {
        setContentSize({(w + h) / 2 * tw, (w + h) / 2 * th});
        setPosition({(o.x - o.y) * tw / 2, -(o.x + o.y) * th / 2});
    } else {
        setContentSize({w * tw, h * th});
        setPosition({o.x * tw, -o.y * th});
    }
    return true;
}

// Fractions are cut off, so (2.9, 1.2) reads cell (2, 1). The range test is a negated "inside"
// check, which also sends NaN to 0, since comparisons with NaN are false.
uint32_t TMXLayer::getTileGIDAt(const Vec2& tile) const
{
    // Compared as floats first: a position far off the layer does not fit an int.
    if (!(tile.x >= 0 && tile.y >= 0 && tile.x < layerSize_.width && tile.y < layerSize_.height)) return 0;
    const int x = int(tile.x), y = int(tile.y);
    // With a whole-number size the test above already settles this; it matters for a fractional
    // one, where 2.2 passes a width of 2.5 but column 2 is not below int(2.5).
    if (x >= int(layerSize_.width) || y >= int(layerSize_.height)) return 0;
    return tiles_[std::size_t(y) * std::size_t(layerSize_.width) + std::size_t(x)];
}

Vec2 TMXLayer::getPositionAt(const Vec2& tile) const
{
    const float tw = mapTileSize_.width, th = mapTileSize_.height;
    if (orientation_ == TMXOrientation::Isometric) {
        const float w = layerSize_.width, h = layerSize_.height;
        // For 10 by 8 cells of 64 by 32, cell (0, 0) lands at (224, 256), its top touching the
        // content height of 288, and cell (9, 7) at (288, 0) on the bottom edge. The - 1 and - 2
        // turn the cell's place into the bottom-left of its box.
        return {tw / 2 * (h + tile.x - tile.y - 1), th / 2 * (w + h - tile.x - tile.y - 2)};
    }
    // Row 0 is the top one: in a layer 8 rows high with 32-pixel tiles it sits at y = 224, and row
    // 7 at 0.
    return {tile.x * tw, (layerSize_.height - tile.y - 1) * th};
}

void TMXLayer::setAntiAliasTexParameters()
{
    if (texture_) texture_->setAntiAliasTexParameters();
    for (auto& [id, texture] : tileTextures_) texture->setAntiAliasTexParameters();
}

void TMXLayer::setAliasTexParameters()
{
    if (texture_) texture_->setAliasTexParameters();
    for (auto& [id, texture] : tileTextures_) texture->setAliasTexParameters();
}

Texture* TMXLayer::textureFor(uint32_t id, Rect& pixels) const
{
    // Expects an id without flip flags. Ids below firstGid belong to another set, and the test
    // also keeps the unsigned subtraction below from wrapping.
    if (!tileset_ || id < tileset_->firstGid) return nullptr;
    // Keyed by the id within the set: with firstGid 10, id 12 looks up 2. A tile's own image wins
    // over the shared one.
    auto single = tileTextures_.find(id - tileset_->firstGid);
    if (single != tileTextures_.end()) {
        Texture* t = single->second.get();
        pixels = {0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh())};
        return t;
    }
    if (!texture_) return nullptr;
    // The declared image size is preferred; the texture's size stands in when none is declared.
    const Size image = tileset_->imageSize.width > 0 ? tileset_->imageSize : texture_->getContentSize();
    pixels = tileset_->getRectForGID(id, image);
    // An id past the image belongs to another tileset: this layer does not draw it.
    if (pixels.getMaxX() > image.width || pixels.getMaxY() > image.height) return nullptr;
    return texture_.get();
}

void TMXLayer::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const int w = int(layerSize_.width), h = int(layerSize_.height);
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t gid = tiles_[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            // The flags share the number with the id, so they are stripped before the empty test
            // and the lookup; gid keeps them for the flips below.
            const uint32_t id = gid & ~kTMXFlipFlags;
            if (id == 0) continue;
            Rect pixels;
            Texture* texture = textureFor(id, pixels);
            if (!texture || pixels.size.width <= 0 || pixels.size.height <= 0) continue;
            // The tileset's offset has y pointing down, hence the minus sign.
            const Vec2 at = getPositionAt({float(x), float(y)}) +
                            Vec2(tileset_->tileOffset.x, -tileset_->tileOffset.y);
            TexturedQuad quad;
            // Corners bottom-left, bottom-right, top-left, top-right; flips as the file orders them.
            Vec2 (&uv)[4] = quad.texCoords;
            setUprightTexCoords(uv, pixels, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
            // The diagonal flip swaps bottom-left with top-right and must come before the other
            // two. Together with the horizontal flag it turns the picture 90° clockwise; flipping
            // first would turn it the other way.
            if (gid & kTMXTileDiagonalFlag) std::swap(uv[0], uv[3]);
            if (gid & kTMXTileHorizontalFlag) flipCornersX(uv);
            if (gid & kTMXTileVerticalFlag) flipCornersY(uv);
            setQuadPositions(quad, nodeToWorld, Rect(at, pixels.size));
            quad.color = color;
            renderer.drawQuad(texture, quad);
        }
    }
}

} // namespace engine
