// Sprites drawn by the real renderer: placement, tint, opacity, flips, clipping, frames.
#include "engine/base/AutoreleasePool.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Color4B;
using lumicot::test::describe;
using lumicot::test::near;

// Draws sprites through the real renderer and reads the screen back, so position, colour and
// batching are judged by pixels and draw counts. The fixture writes a picture with a different
// colour in each quarter, so a wrong flip, turn or cut shows up as the wrong colour at a probe. A
// test builds up the scene, calls showFrame() and then checks points in design coordinates, whose
// origin is at the bottom left. EXPECT_PIXEL reads the fixture's harness and needs a frame shown
// beforehand. The last test checks the frame cache alone, without drawing.
#define EXPECT_PIXEL(x, y, expected, tolerance)                                                \
    do {                                                                                       \
        Color4B actual = harness.pixelAtDesign(x, y);                                          \
        EXPECT_TRUE(near(actual, expected, tolerance))                                         \
            << "at (" << (x) << ", " << (y) << "): " << describe(actual) << " vs " << describe(expected); \
    } while (0)

const Color4B RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, WHITE{255, 255, 255, 255},
    BLACK{0, 0, 0, 255};

// 40 × 20: left half red over blue, right half green over white (top row first).
std::vector<uint8_t> quadrants(int w = 40, int h = 20)
{
    std::vector<uint8_t> px;
    // Runs from the top row down, four bytes a pixel. At the default size, x = 19, y = 9 is the
    // last red pixel of its row and x = 20 the first green one.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color4B c = x < w / 2 ? (y < h / 2 ? RED : BLUE) : (y < h / 2 ? GREEN : WHITE);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return px;
}

class SpriteTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so it surrounds the whole life of
        // the scene and its textures.
        RenderTest::SetUp();
        path = lumicot::test::writePng("sprite_quadrants.png", quadrants(), 40, 20);
        scene = engine::Scene::create();
    }
    void TearDown() override
    {
        // Users are let go before what they use: the scene with its sprites, then the cached
        // frames, then the textures. Both caches outlive the test, so entries left in them would
        // leak into the next one.
        scene = nullptr;
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        RenderTest::TearDown();
    }
    // The scene takes the sprite as a child, which keeps it alive after the return; the pointer is
    // good while the scene holds it. All sprites made here load the same path and so share one
    // cached texture.
    engine::Sprite* addSprite(engine::Vec2 at)
    {
        engine::Sprite* sprite = engine::Sprite::create(path);
        EXPECT_NE(sprite, nullptr);
        sprite->setPosition(at);
        scene->addChild(sprite);
        return sprite;
    }
    std::string path;
    engine::RefPtr<engine::Scene> scene;
};

TEST_F(SpriteTest, FileSpriteIsCentredOnItsPositionWithItsTopRowUp)
{
    engine::Sprite* sprite = addSprite({100, 100}); // covers 80..120 × 90..110
    EXPECT_EQ(sprite->getContentSize(), engine::Size(40, 20));
    showFrame(scene);
    EXPECT_PIXEL(85, 105, RED, 0);
    EXPECT_PIXEL(85, 95, BLUE, 0);
    EXPECT_PIXEL(115, 105, GREEN, 0);
    EXPECT_PIXEL(115, 95, WHITE, 0);
    EXPECT_PIXEL(79, 100, BLACK, 0);
    // One unit above the top edge at 110, as the probe before it is one unit left of the edge at
    // 80.
    EXPECT_PIXEL(100, 111, BLACK, 0);
    EXPECT_EQ(engine::Sprite::create("/nonexistent.png"), nullptr);
}

TEST_F(SpriteTest, AnchorScaleAndRotationMoveTheQuad)
{
    engine::Sprite* sprite = addSprite({200, 200});
    sprite->setAnchorPoint({0, 0}); // bottom-left at the position
    sprite->setScale(2);            // 200..280 × 200..240
    showFrame(scene);
    EXPECT_PIXEL(210, 235, RED, 0);
    EXPECT_PIXEL(270, 205, WHITE, 0);
    EXPECT_PIXEL(281, 220, BLACK, 0);

    sprite->setScale(1);
    sprite->setAnchorPoint({0.5f, 0.5f});
    // The sprite now covers 190..210 × 180..220. A clockwise quarter turn takes an offset (x, y)
    // from the centre to (y, -x), so a red point at (-15, 5) moves to (5, 15), which is (205, 215)
    // on the screen.
    sprite->setRotation(90); // clockwise: the red top-left goes to the top-right
    showFrame(scene);
    EXPECT_PIXEL(205, 215, RED, 0);
    EXPECT_PIXEL(195, 185, WHITE, 0);
}

TEST_F(SpriteTest, ColourTintsAndOpacityBlends)
{
    auto* backdrop = engine::LayerColor::create({0, 0, 255, 255}, 1136, 640);
    // The order -1 puts the backdrop beneath the sprites, which are added with the default order.
    scene->addChild(backdrop, -1);
    engine::Sprite* tinted = addSprite({100, 100});
    tinted->setColor({255, 128, 0});
    engine::Sprite* faded = addSprite({300, 100});
    faded->setOpacity(128);
    showFrame(scene);
    EXPECT_PIXEL(115, 95, Color4B(255, 128, 0, 255), 2);   // white × orange
    EXPECT_PIXEL(85, 105, Color4B(255, 0, 0, 255), 2);     // red × orange
    // Red is 255 × 128 / 255 = 128, and the blue behind keeps the remaining 127.
    EXPECT_PIXEL(285, 105, Color4B(128, 0, 127, 255), 3);  // half red over blue
    // White adds 128 to each channel, and the backdrop adds 127 to blue alone, which brings blue
    // back to 255.
    EXPECT_PIXEL(315, 95, Color4B(128, 128, 255, 255), 3); // half white over blue

    // Full transparency and invisibility are two separate ways of not showing; both must leave the
    // plain backdrop.
    faded->setOpacity(0);
    tinted->setVisible(false);
    showFrame(scene);
    EXPECT_PIXEL(285, 105, BLUE, 0);
    EXPECT_PIXEL(85, 105, BLUE, 0);
}

TEST_F(SpriteTest, FlipsMirrorTheImageInPlace)
{
    engine::Sprite* x = addSprite({100, 100});
    x->setFlippedX(true);
    engine::Sprite* y = addSprite({200, 100});
    y->setFlippedY(true);
    engine::Sprite* both = addSprite({300, 100});
    both->setFlippedX(true);
    both->setFlippedY(true);
    showFrame(scene);
    // The probes are the same distances from the centre as for an unflipped sprite. The left one
    // now shows the right half's colour, so the image turns over inside an unmoved rectangle.
    EXPECT_PIXEL(85, 105, GREEN, 0);
    EXPECT_PIXEL(115, 95, BLUE, 0);
    EXPECT_PIXEL(185, 105, BLUE, 0);
    EXPECT_PIXEL(215, 95, GREEN, 0);
    EXPECT_PIXEL(285, 105, WHITE, 0);
    EXPECT_PIXEL(315, 95, RED, 0);
    EXPECT_TRUE(both->isFlippedX() && both->isFlippedY());
}

// Clips its children to its content rectangle, as clipping containers do.
class ClipNode : public engine::Node {
public:
    // Pushes its own rectangle in world coordinates, visits the children, then pops, so what is
    // drawn afterwards is not cut. The base visit gets parentToWorld and not toWorld, because it
    // adds this node's transform itself; passing toWorld would apply it twice.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) override
    {
        engine::AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
        renderer.pushClip(toWorld.applyToRect({engine::Vec2::ZERO, getContentSize()}));
        Node::visit(renderer, parentToWorld);
        renderer.popClip();
    }
};

TEST_F(SpriteTest, ClipRectangleCutsChildren)
{
    auto* clip = engine::createAutoreleased<ClipNode>();
    clip->setPosition({80, 90});
    // In the world the clip covers 80..100 × 90..110, while the child, centred on (100, 100),
    // reaches 120. The probe at x = 105 therefore falls on the part cut off.
    clip->setContentSize({20, 20}); // only the left half of the sprite
    scene->addChild(clip);
    engine::Sprite* inside = engine::Sprite::create(path);
    inside->setPosition({20, 10});
    clip->addChild(inside);
    // Its right half would be missing too if the clip were still in force after the node had been
    // visited.
    addSprite({300, 100}); // after the clip: whole
    showFrame(scene);
    EXPECT_PIXEL(85, 105, RED, 0);
    EXPECT_PIXEL(85, 95, BLUE, 0);
    EXPECT_PIXEL(105, 105, BLACK, 0);
    EXPECT_PIXEL(315, 95, WHITE, 0);
}

TEST_F(SpriteTest, FramesCutTrimAndRotate)
{
    engine::Texture* texture = engine::TextureCache::getInstance().addImage(path);
    ASSERT_NE(texture, nullptr);
    auto& frames = engine::SpriteFrameCache::getInstance();
    // The right half alone.
    frames.addSpriteFrame(engine::SpriteFrame::createWithTexture(texture, {20, 0, 20, 20}), "right.png");
    // The left half, trimmed from a 40 × 40 image and moved 5 right of its centre.
    frames.addSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture, {0, 0, 20, 20}, false, {5, 0}, {40, 40}), "trimmed.png");
    // Stored turned clockwise: the 20 × 40 region shows as 40 wide, 20 high with red top-left
    // being the region's top-right... here the region is the whole texture read as rotated.
    frames.addSpriteFrame(engine::SpriteFrame::createWithTexture(texture, {0, 0, 20, 40}, true, {0, 0}, {20, 40}),
                          "rotated.png");

    engine::Sprite* right = engine::Sprite::createWithSpriteFrameName("right.png");
    ASSERT_NE(right, nullptr);
    right->setPosition({100, 100});
    scene->addChild(right);
    engine::Sprite* trimmed = engine::Sprite::createWithSpriteFrameName("trimmed.png");
    trimmed->setPosition({300, 300}); // content 280..320 × 280..320, image 295..315 × 290..310
    scene->addChild(trimmed);
    // The content size is that of the untrimmed image, so trimming does not change layout or
    // anchoring.
    EXPECT_EQ(trimmed->getContentSize(), engine::Size(40, 40));
    EXPECT_EQ(engine::Sprite::createWithSpriteFrameName("missing.png"), nullptr);
    showFrame(scene);
    EXPECT_PIXEL(95, 105, GREEN, 0);
    EXPECT_PIXEL(105, 95, WHITE, 0);
    // The image's centre is at 300 + 5 = 305, so its 20 units run from 295 to 315, and 297 is just
    // inside the left edge.
    EXPECT_PIXEL(297, 305, RED, 0);
    EXPECT_PIXEL(313, 292, BLUE, 0);
    // Inside the 40 × 40 content but left of the trimmed image, where nothing is drawn.
    EXPECT_PIXEL(292, 300, BLACK, 0);

    // Switching the frame of a live sprite.
    right->setSpriteFrame("rotated.png");
    // The rectangle gives the upright size, 20 × 40. In the texture the region lies on its side
    // and takes 40 × 20, which is the whole picture.
    EXPECT_EQ(right->getContentSize(), engine::Size(20, 40));
    showFrame(scene);
    // Shown top-left = stored top-right (green); shown bottom-left = stored top-left (red).
    EXPECT_PIXEL(92, 118, GREEN, 0);
    EXPECT_PIXEL(92, 82, RED, 0);
    // The remaining corners follow the same quarter turn: stored bottom-right (white) shows at the
    // top right, and stored bottom-left (blue) at the bottom right.
    EXPECT_PIXEL(108, 118, WHITE, 0);
    EXPECT_PIXEL(108, 82, BLUE, 0);
}

TEST_F(SpriteTest, SpritesOfOneTextureDrawInOneCall)
{
    // Fifty columns and ten rows, 22 units apart: sprite 73 is in column 23, row 1, at (526, 42).
    // The last column is centred on 1098, so the whole grid fits on a screen 1136 wide.
    for (int i = 0; i < 500; ++i) addSprite({float(20 + i % 50 * 22), float(20 + i / 50 * 22)});
    showFrame(scene);
    EXPECT_EQ(harness.renderer().getQuadCount(), 500);
    EXPECT_EQ(harness.renderer().getDrawCallCount(), 1);
    EXPECT_EQ(harness.renderer().getUploadCount(), 1);
    showFrame(scene);
    EXPECT_EQ(harness.renderer().getUploadCount(), 0);

    // Another texture in the middle of the drawing order splits the run.
    auto* other = engine::LayerColor::create({0, 0, 0, 255}, 10, 10);
    scene->addChild(other);
    addSprite({600, 600});
    showFrame(scene);
    // The first 500 sprites make one call, the layer the second, and the sprite added after it the
    // third: it cannot join the earlier run without being drawn out of order.
    EXPECT_EQ(harness.renderer().getDrawCallCount(), 3);
}

TEST(SpriteFrameCacheTest, NamesAndRemovalByNameAndTexture)
{
    std::vector<uint8_t> px(16, 255);
    engine::RefPtr<engine::Image> image = engine::Image::create();
    ASSERT_TRUE(image->initWithRawData(px.data(), 2, 2));
    // Two textures made from one image, so removal by texture has to tell them apart as objects
    // and not by their pixels.
    engine::RefPtr<engine::Texture> a = engine::Texture::createWithImage(image);
    engine::RefPtr<engine::Texture> b = engine::Texture::createWithImage(image);
    auto& cache = engine::SpriteFrameCache::getInstance();
    cache.addSpriteFrame(engine::SpriteFrame::createWithTexture(a, {0, 0, 1, 1}), "gif_0");
    cache.addSpriteFrame(engine::SpriteFrame::createWithTexture(a, {1, 0, 1, 1}), "gif_1");
    cache.addSpriteFrame(engine::SpriteFrame::createWithTexture(b, {0, 0, 2, 2}), "other");
    EXPECT_EQ(cache.getSpriteFrameByName("gif_1")->getRect(), engine::Rect(1, 0, 1, 1));

    cache.removeSpriteFrameByName("gif_0");
    EXPECT_EQ(cache.getSpriteFrameByName("gif_0"), nullptr);
    // Removing an unknown name must do nothing; the entries checked below are still in place.
    cache.removeSpriteFrameByName("never added");
    // gif_1 is the last frame left on a, as gif_0 has already gone by name. The frame cut from b
    // must stay.
    cache.removeSpriteFramesFromTexture(a);
    EXPECT_EQ(cache.getSpriteFrameByName("gif_1"), nullptr);
    EXPECT_NE(cache.getSpriteFrameByName("other"), nullptr);

    // A holder outside the cache, which makes this frame count as used in the sweep below.
    engine::RefPtr<engine::SpriteFrame> held = cache.getSpriteFrameByName("other");
    cache.addSpriteFrame(engine::SpriteFrame::createWithTexture(b, {0, 0, 1, 1}), "loose");
    // Drains the references that new objects leave in the pool, so that the cache is the last
    // holder of "loose".
    engine::AutoreleasePool::getInstance().clear();
    cache.removeUnusedSpriteFrames();
    EXPECT_EQ(cache.getSpriteFrameByName("loose"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("other"), held.get());
    // This test has no fixture to tidy up after it, so it empties the shared cache itself.
    cache.removeSpriteFrames();
}

} // namespace
