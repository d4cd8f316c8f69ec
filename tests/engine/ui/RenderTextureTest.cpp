// Render textures: a detached subtree drawn off-screen, saved as PNG with alpha or as flat JPG.
#include "engine/base/AutoreleasePool.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/TempDirectory.h"

namespace {

using namespace engine::ui;
using namespace lumicot::test;
using engine::Color4B;

// Draws a widget tree that is in no scene into an off-screen target, saves it and reads the file
// back to check its pixels. The order is beginWithClear, visitNode, end, saveToFile. PNG has to
// keep the alpha, while JPG comes back fully opaque. The last test covers the texture cache, which
// keeps a texture until unused ones are dropped.
class RenderTextureTest : public PixelUiTest {
protected:
    void SetUp() override
    {
        PixelUiTest::SetUp();
        // saveToFile gets bare file names, which are resolved against this path, so the output
        // lands in the temporary directory.
        engine::FileUtils::getInstance()->setWritablePath(temp.path());
    }
    // A 32 × 32 red square at (16, 16) and a half-transparent one at (0, 0), in a layout that
    // belongs to no scene.
    Layout* snapshotContent()
    {
        Layout* root = Layout::create();
        root->setContentSize({64, 64});
        ImageView* opaque = ImageView::create("white.png");
        opaque->setAnchorPoint({0, 0});
        opaque->setPosition(16, 16);
        opaque->setSize({32, 32});
        opaque->setColor({255, 0, 0});
        root->addChild(opaque);
        ImageView* faint = ImageView::create("white.png");
        faint->setAnchorPoint({0, 0});
        faint->setSize({8, 8});
        faint->setColor({0, 0, 255});
        faint->setOpacity(128);
        root->addChild(faint);
        return root;
    }
    // As a member it is created before SetUp and destroyed after TearDown, so the directory lasts
    // for the whole test.
    testing_support::TempDirectory temp;
};

TEST_F(RenderTextureTest, SavedPngKeepsAlphaAndThePathComesBackAtOnce)
{
    // Fractions are cut, not rounded: 64.7 gives 64 pixels.
    engine::RenderTexture* target = engine::RenderTexture::create(64.7f, 64.2f);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getPixelsWide(), 64);
    // Alpha 0 everywhere, so that places without drawing stay transparent in the saved picture.
    target->beginWithClear(0, 0, 0, 0);
    target->visitNode(snapshotContent());
    target->end();
    std::string seen;
    // `seen` is compared right after the call, so the callback must have run before saveToFile
    // returns.
    std::string path = target->saveToFile("h5role.png", [&](engine::RenderTexture*, const std::string& full) {
        seen = full;
    });
    EXPECT_EQ(path, temp / "h5role.png");
    EXPECT_EQ(seen, path);

    engine::RefPtr<engine::Image> saved = engine::Image::create();
    ASSERT_TRUE(saved->initWithImageFile(path));
    ASSERT_EQ(saved->getWidth(), 64);
    auto at = [&](int x, int yUp) { // y up, as drawn
        // Image rows count from the top: y = 30 upwards is row 33. Red is in the highest byte and
        // alpha in the lowest.
        uint32_t p = saved->pixelAt(x, 63 - yUp);
        return Color4B(p >> 24, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    };
    EXPECT_TRUE(near(at(30, 30), Color4B(255, 0, 0, 255), 4)) << describe(at(30, 30));
    EXPECT_EQ(at(60, 60).a, 0);                               // transparent where nothing was drawn
    // Blue is 255, not 128: the colour is stored without being multiplied by its alpha.
    EXPECT_TRUE(near(at(4, 4), Color4B(0, 0, 255, 128), 4)) << describe(at(4, 4)); // straight alpha
}

TEST_F(RenderTextureTest, JpgIsFlattenedAndClipsApplyInsideTheTarget)
{
    engine::RenderTexture* target = engine::RenderTexture::create(64, 64);
    Layout* content = snapshotContent();
    // Narrows only the clip. Of the red square from 16 to 48 the part 16..20 remains, so x = 18 is
    // red and x = 26 is not.
    content->setContentSize({20, 64});
    content->setClippingEnabled(true); // cuts the red square at x = 20
    target->beginWithClear(0, 0, 0, 0);
    target->visitNode(content);
    target->end();
    // JPEG has no alpha and is lossy, so the cleared area comes back as opaque black and the
    // tolerances are wider than for PNG.
    std::string path = target->saveToFile("kessaRoom.jpg");
    engine::RefPtr<engine::Image> saved = engine::Image::create();
    ASSERT_TRUE(saved->initWithImageFile(path));
    auto at = [&](int x, int yUp) {
        uint32_t p = saved->pixelAt(x, 63 - yUp);
        return Color4B(p >> 24, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    };
    EXPECT_EQ(at(60, 60).a, 255);
    EXPECT_TRUE(near(at(60, 60), Color4B(0, 0, 0, 255), 12)) << describe(at(60, 60));
    EXPECT_TRUE(near(at(18, 30), Color4B(255, 0, 0, 255), 24)) << describe(at(18, 30));
    EXPECT_TRUE(near(at(26, 30), Color4B(0, 0, 0, 255), 24)) << describe(at(26, 30));
}

TEST_F(RenderTextureTest, UnusedTexturesAreDroppedFromTheCache)
{
    auto& cache = engine::TextureCache::getInstance();
    // Starts from an empty cache, which makes the exact counts below possible.
    cache.removeAllTextures();
    // The RefPtr keeps this view alive when the pool is cleared; the next view has no owner but
    // the pool.
    engine::RefPtr<ImageView> kept = ImageView::create("button_normal.png");
    ImageView::create("button_pressed.png"); // dropped with the pool
    engine::AutoreleasePool::getInstance().clear();
    // Still two: the cache holds on to a texture after its last view is gone, until
    // removeUnusedTextures() is called.
    EXPECT_EQ(cache.getTextureCount(), 2u);
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_TRUE(kept->hasTexture());
}

} // namespace
