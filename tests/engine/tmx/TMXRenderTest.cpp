// Maps drawn by the real renderer: tiles where the isometric grid puts them, flipped coverings.
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/tmx/TMXTiledMap.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Color4B;
using lumicot::test::describe;
using lumicot::test::near;

const std::string kDir = std::string(LUMICOT_FIXTURES_DIR) + "/tmx";
const Color4B FLOOR{200, 180, 140, 255}, WALL{120, 140, 200, 255}, RED{220, 40, 40, 255},
    BLUE{40, 40, 220, 255}, BLACK{0, 0, 0, 255};

#define EXPECT_PIXEL(x, y, expected)                                                           \
    do {                                                                                       \
        Color4B actual = harness.pixelAtDesign(x, y);                                          \
        EXPECT_TRUE(near(actual, expected, 2))                                                 \
            << "at (" << (x) << ", " << (y) << "): " << describe(actual) << " vs " << describe(expected); \
    } while (0)

class TMXRenderTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        scene = engine::Scene::create();
    }
    void TearDown() override
    {
        scene = nullptr;
        engine::TextureCache::getInstance().removeAllTextures();
        RenderTest::TearDown();
    }
    engine::RefPtr<engine::Scene> scene;
};

TEST_F(TMXRenderTest, RoomMapTilesSitOnTheirCells)
{
    ASSERT_TRUE(harness.ok());
    engine::TMXTiledMap* map = engine::TMXTiledMap::create(kDir + "/room.tmx");
    ASSERT_NE(map, nullptr);
    map->setPosition({100, 100});
    scene->addChild(map);
    showFrame(scene);
    // Just above the centre of floor cell (5, 5), which projects to (320, 144) in the map.
    EXPECT_PIXEL(100 + 320, 100 + 150, FLOOR);
    // Left wall column 1 at row 5: cell centre (1.5, 5.5) projects to (192, 208).
    EXPECT_PIXEL(100 + 192, 100 + 214, WALL);
    // The right wall layer is offset one tile along tile x: cell (5, 1) is drawn where (6, 1) is.
    EXPECT_PIXEL(100 + 480, 100 + 198, WALL); // (6.5, 1.5) projects to (480, 192)
    // Outside the map's picture.
    EXPECT_PIXEL(50, 50, BLACK);
}

TEST_F(TMXRenderTest, FlippedCoveringShowsItsRightHalfOnTheLeft)
{
    ASSERT_TRUE(harness.ok());
    auto* set = engine::TMXTilesetInfo::create();
    set->name = "floor_7";
    set->firstGid = 4096;
    set->tileSize = {128, 64};
    set->sourceImage = kDir + "/cover.png";
    set->imageSize = {128, 64};
    auto makeLayer = [&](uint32_t gid) {
        auto* info = engine::TMXLayerInfo::create();
        info->layerSize = {10, 10};
        info->tiles.assign(100, 0);
        info->tiles[5 * 10 + 5] = gid;
        info->offset = {-0.5f, 0.5f};
        return engine::TMXLayer::create(set, info, {64, 32}, engine::TMXOrientation::Isometric);
    };
    engine::Node* plain = engine::Node::create();
    plain->setPosition({100, 100});
    plain->addChild(makeLayer(4096));
    engine::Node* flipped = engine::Node::create();
    flipped->setPosition({100, 300});
    flipped->addChild(makeLayer(4096 | engine::kTMXTileHorizontalFlag));
    scene->addChild(plain);
    scene->addChild(flipped);
    showFrame(scene);
    // Cell (5, 5)'s box starts at (288, 128); the layer is moved half a tile width left, so the
    // 128 × 64 picture covers x 256..384, y 128..192 of its parent.
    EXPECT_PIXEL(100 + 270, 100 + 160, RED);
    EXPECT_PIXEL(100 + 370, 100 + 160, BLUE);
    EXPECT_PIXEL(100 + 250, 100 + 160, BLACK);
    EXPECT_PIXEL(100 + 270, 300 + 160, BLUE);
    EXPECT_PIXEL(100 + 370, 300 + 160, RED);
}

} // namespace
