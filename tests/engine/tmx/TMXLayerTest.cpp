// Map and layer nodes: lookup, removal, taking a layer out, layers built in code and drawn.
#include "engine/render/TextureCache.h"
#include "engine/tmx/TMXTiledMap.h"
#include "tests/support/LogCaptureTest.h"
#include "tests/support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using lumicot::test::RecordingRenderer;

// Exercises map and layer nodes through two routes: a whole map loaded from a file or XML text,
// and single layers assembled in code from a tileset and a tile array. Loaded maps are checked for
// lookup, removal and handing a layer to another parent, while built layers are drawn into a
// recording renderer whose quads are compared with worked-out positions. Refusals follow one
// pattern: creation returns null, and where the text is checked, the captured log names the
// reason.
const std::string kDir = std::string(LUMICOT_FIXTURES_DIR) + "/tmx";

class TMXLayerTest : public lumicot::test::LogCaptureTest {};

TEST_F(TMXLayerTest, MapNodeHoldsItsLayersInFileOrder)
{
    engine::RefPtr<engine::TMXTiledMap> map = engine::TMXTiledMap::create(kDir + "/room.tmx");
    ASSERT_TRUE(map) << logged;
    EXPECT_EQ(map->getContentSize(), Size(640, 320));
    EXPECT_EQ(map->getMapOrientation(), engine::TMXOrientation::Isometric);
    const char* names[] = {"floor", "wallLeft", "wallRight", "floorGrid", "wallGridLeft", "wallGridRight",
                           "roomEntity"};
    // File order becomes both z-order and tag, so a layer listed later in the map draws over the
    // earlier ones. Each layer has the content size of the full map, 10 × 10 isometric tiles of 64
    // × 32: (10 + 10) · 32 = 640 wide and (10 + 10) · 16 = 320 high.
    for (int i = 0; i < 7; ++i) {
        engine::TMXLayer* layer = map->getLayer(names[i]);
        ASSERT_NE(layer, nullptr) << names[i];
        EXPECT_EQ(layer->getLocalZOrder(), i);
        EXPECT_EQ(layer->getTag(), i);
        EXPECT_EQ(layer->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(layer->getContentSize(), Size(640, 320));
    }
    EXPECT_FALSE(map->getLayer("floorGrid")->isVisible());
    EXPECT_EQ(map->getLayer("floorGrid")->getOpacity(), 128);
    // The layer's offset of (1, 0) tiles turns into points with y upwards: one step along tile x
    // is half a tile width right and half a tile height down, hence (32, −16).
    EXPECT_EQ(map->getLayer("wallRight")->getPosition(), Vec2(32, -16));
    // The id comes back with its horizontal flip bit still set, so a caller that wants the bare
    // tile number must mask it.
    EXPECT_EQ(map->getLayer("wallRight")->getTileGIDAt({5, 1}), 0x80000002u);
    // Column 10 is one past the last column of a 10-wide layer and reads as empty.
    EXPECT_EQ(map->getLayer("wallRight")->getTileGIDAt({10, 1}), 0u);
    EXPECT_EQ(map->getLayer("nothing"), nullptr);
    ASSERT_NE(map->getObjectGroup("mapZone"), nullptr);
    EXPECT_EQ(map->getObjectGroup("other"), nullptr);

    map->removeLayer("floor");
    EXPECT_EQ(map->getLayer("floor"), nullptr);
    // Seven layers less one leaves six, so the object group adds no child node to the map.
    EXPECT_EQ(map->getChildrenCount(), 6u);

    engine::RefPtr<engine::Node> outside = engine::Node::create();
    map->setPosition({100, 50});
    engine::TMXLayer* wall = map->getLayer("wallRight");
    // Taking a layer out gives it the new parent and z-order, and folds the map's own position
    // into the layer's so that it stays where it was on screen: (100 + 32, 50 − 16) = (132, 34).
    ASSERT_TRUE(map->takeLayerOut(wall, outside.get(), -7));
    EXPECT_EQ(map->getLayer("wallRight"), nullptr);
    EXPECT_EQ(wall->getParent(), outside.get());
    EXPECT_EQ(wall->getLocalZOrder(), -7);
    EXPECT_EQ(wall->getPosition(), Vec2(132, 34));
    EXPECT_FALSE(map->takeLayerOut(wall, outside.get(), 0)); // no longer the map's
}

TEST_F(TMXLayerTest, MissingTilesetImageRefusesTheMap)
{
    const std::string xml =
        "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"64\" tileheight=\"32\">"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"64\" tileheight=\"32\"><image source=\"gone.png\"/></tileset>"
        "<layer name=\"floor\"><data encoding=\"csv\">1,0,0,0</data></layer></map>";
    // The XML itself is well formed and its layer data has the right count, so the refusal comes
    // from the picture that can't be found in the given directory.
    EXPECT_EQ(engine::TMXTiledMap::createWithXML(xml, kDir), nullptr);
    EXPECT_NE(logged.find("gone.png"), std::string::npos) << logged;
}

// A covering as the room builds it: one picture two tiles wide as a single-tile set.
engine::TMXTilesetInfo* coveringTileset()
{
    engine::TMXTilesetInfo* set = engine::TMXTilesetInfo::create();
    set->name = "floor_7";
    set->firstGid = 4096;
    // Tile and image are the same size, so the set holds exactly one tile, with id 4096. The tile
    // is twice the 64 × 32 map cell in both directions, which is why the drawn quads are larger
    // than a cell.
    set->tileSize = {128, 64};
    set->sourceImage = kDir + "/cover.png";
    set->imageSize = {128, 64};
    return set;
}

engine::TMXLayerInfo* emptyLayer(int w, int h)
{
    engine::TMXLayerInfo* info = engine::TMXLayerInfo::create();
    info->name = "floor";
    info->layerSize = {float(w), float(h)};
    // One id per cell, row after row, with 0 for an empty cell. Cell (x, y) is at index y · w + x.
    info->tiles.assign(std::size_t(w) * std::size_t(h), 0);
    return info;
}

TEST_F(TMXLayerTest, LayerBuiltInCodeDrawsItsTilesInIsometricOrder)
{
    engine::TMXLayerInfo* info = emptyLayer(10, 10);
    info->tiles[2 * 10 + 5] = 4096;                         // (5, 2)
    // The flip is carried in the id's high bit, so it has to be separated from the id before the
    // tile is looked up in the set.
    info->tiles[5 * 10 + 2] = 4096 | engine::kTMXTileHorizontalFlag; // (2, 5), flipped
    info->tiles[2 * 10 + 3] = 4096;                         // (3, 2)
    info->tiles[0] = 4097;                                  // not in this single-tile set
    info->tiles[1] = 12;                                    // below its first gid
    info->offset = {-0.5f, 0.5f};
    engine::RefPtr<engine::TMXLayer> layer =
        engine::TMXLayer::create(coveringTileset(), info, Size(64, 32), engine::TMXOrientation::Isometric);
    ASSERT_TRUE(layer) << logged;
    info->tiles.assign(info->tiles.size(), 0); // the layer owns its own copy
    EXPECT_EQ(layer->getTileGIDAt({2, 5}), 4096u | engine::kTMXTileHorizontalFlag);
    // An offset of (o, −o) tiles moves the layer o tile widths along the screen's x axis.
    EXPECT_EQ(layer->getPosition(), Vec2(-32, 0));
    layer->setOpacity(127);
    // Creating the layer has already put its picture in the shared cache under the key for its
    // path. The filter calls below change that cached texture, not a copy private to the layer.
    engine::Texture* picture = engine::TextureCache::getInstance().getTextureForKey(
        engine::TextureCache::keyForPath(kDir + "/cover.png"));
    ASSERT_NE(picture, nullptr);
    layer->setAliasTexParameters();
    EXPECT_EQ(picture->getFilter(), engine::Texture::Filter::Nearest);
    layer->setAntiAliasTexParameters();
    EXPECT_EQ(picture->getFilter(), engine::Texture::Filter::Linear);
    EXPECT_EQ(layer->getTileSet()->firstGid, 4096u);

    RecordingRenderer renderer;
    layer->visit(renderer, engine::AffineTransform::IDENTITY);
    // Five cells are non-zero, but ids 4097 and 12 lie outside the set and are skipped without
    // failing the layer, which leaves three quads.
    ASSERT_EQ(renderer.quads().size(), 3u);
    // Row after row along tile y: (3, 2) and (5, 2) before (2, 5).
    const Vec2 expectedCorners[] = {layer->getPositionAt({3, 2}), layer->getPositionAt({5, 2}),
                                    layer->getPositionAt({2, 5})};
    for (int i = 0; i < 3; ++i) {
        // The layer's own position of (−32, 0) is part of the recorded corners, which is why 32 is
        // taken off x. Cell (3, 2) has its corner at (320, 208), so its quad starts at (288, 208).
        const engine::TexturedQuad& q = renderer.quads()[i].quad;
        // Bottom-left of the picture on the bottom-left of the cell's bounding box; the whole
        // picture reaches right and up from there.
        EXPECT_EQ(RecordingRenderer::bounds(q),
                  Rect(expectedCorners[i].x - 32, expectedCorners[i].y, 128, 64)) << i;
        // The layer's opacity ends up in the alpha of each vertex colour.
        EXPECT_EQ(q.color.a, 127);
    }
    // The flipped tile shows the picture's right edge on its left.
    const engine::TexturedQuad& flipped = renderer.quads()[2].quad;
    // Only u is swapped by a horizontal flip; v stays 1 along the bottom edge. The unflipped quad
    // has u = 0 at this same corner.
    EXPECT_EQ(flipped.texCoords[0], Vec2(1, 1));
    EXPECT_EQ(flipped.texCoords[1], Vec2(0, 1));
    EXPECT_EQ(renderer.quads()[0].quad.texCoords[0], Vec2(0, 1));
    // (5, 2) on a 10 × 10 map of 64 × 32 tiles: bounding box from x = 32·(10 + 5 − 2 − 1).
    EXPECT_EQ(layer->getPositionAt({5, 2}), Vec2(384, 176));

    layer->setVisible(false);
    // A fresh recorder is needed because the first one still holds the three quads from the
    // visible pass.
    RecordingRenderer hidden;
    layer->visit(hidden, engine::AffineTransform::IDENTITY);
    EXPECT_TRUE(hidden.quads().empty());
}

TEST_F(TMXLayerTest, LayerDataOfTheWrongSizeIsRefused)
{
    engine::TMXLayerInfo* info = emptyLayer(10, 10);
    // One id short of 10 × 10. Indexing by cell relies on the array matching the layer size
    // exactly.
    info->tiles.resize(99);
    EXPECT_EQ(engine::TMXLayer::create(coveringTileset(), info, Size(64, 32), engine::TMXOrientation::Isometric),
              nullptr);
    EXPECT_NE(logged.find("has 99 tiles for 100 cells"), std::string::npos) << logged;
    engine::TMXTilesetInfo* missing = coveringTileset();
    missing->sourceImage = kDir + "/not-there.png";
    // The 2 × 2 layer has its four ids, so only the unreadable picture can be the cause here.
    EXPECT_EQ(engine::TMXLayer::create(missing, emptyLayer(2, 2), Size(64, 32), engine::TMXOrientation::Isometric),
              nullptr);
}

TEST_F(TMXLayerTest, LayerBuiltInCodeOutsideTheSizeLimitIsRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each size breaks the limit in its own way. Comparisons with nan are false, so a test for
    // "too small or too large" alone would let it pass, and −1 × −1 has a plausible product of 1,
    // so each side must be checked by itself.
    for (Size size : {Size(inf, 1), Size(1, 4097), Size(0, 2), Size(2, nan), Size(-1, -1)}) {
        engine::TMXLayerInfo* info = engine::TMXLayerInfo::create();
        info->name = "floor";
        info->layerSize = size;
        logged.clear();
        // A null tileset is accepted for a layer of valid size, as the next test shows, so the
        // refusal is due to the size alone.
        EXPECT_EQ(engine::TMXLayer::create(nullptr, info, Size(64, 32), engine::TMXOrientation::Isometric), nullptr)
            << size.width << " x " << size.height;
        EXPECT_NE(logged.find("size outside 1..4096"), std::string::npos) << logged;
    }
}

TEST_F(TMXLayerTest, PositionsFarOffTheLayerHoldNoTile)
{
    engine::TMXLayerInfo* info = emptyLayer(3, 2);
    // Every cell is filled, so a 0 read back can only mean that the position is off the layer.
    info->tiles.assign(6, 7);
    engine::RefPtr<engine::TMXLayer> layer =
        engine::TMXLayer::create(nullptr, info, Size(64, 32), engine::TMXOrientation::Isometric);
    ASSERT_TRUE(layer) << logged;
    EXPECT_EQ(layer->getTileGIDAt({2, 1}), 7u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The range check has to come before the conversion to int: 1e30 and nan have no int value,
    // and −0.5 would truncate to column 0. Both axes need checking too, since (3, 0) gives index
    // 3, which is really cell (0, 1).
    for (Vec2 at : {Vec2(1e30f, 0), Vec2(0, -1e30f), Vec2(nan, 0), Vec2(3, 0), Vec2(0, 2.5f), Vec2(-0.5f, 0)})
        EXPECT_EQ(layer->getTileGIDAt(at), 0u) << at.x << ", " << at.y;
}

} // namespace
