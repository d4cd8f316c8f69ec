// Pixel checks of the SDL renderer: placement, texturing, tint, clipping, batching, read-back.
#include "tests/support/ScratchDirectory.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using engine::Color4B;
using engine::TexturedQuad;
using lumicot::test::quadFor;
using lumicot::test::RenderHarness;

namespace {

// A 2 × 2 texture: red, green on the top row; blue, white below.
engine::RefPtr<engine::Texture> quadrantTexture()
{
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    engine::RefPtr<engine::Image> image = engine::Image::create();
    EXPECT_TRUE(image->initWithRawData(pixels, 2, 2));
    engine::RefPtr<engine::Texture> texture = engine::Texture::createWithImage(image);
    // Nearest-pixel sampling keeps the four colours apart when 2 × 2 pixels are stretched over 100
    // × 100; smoothing would blend them across the quadrants.
    texture->setAliasTexParameters();
    return texture;
}

class SdlRendererTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can use the
    // renderer without checking it again.
    void SetUp() override { ASSERT_TRUE(harness.ok()) << SDL_GetError(); }
    RenderHarness harness;
};

TEST_F(SdlRendererTest, BackEndFollowsTheEnvironment)
{
    if (engine::SdlRenderer::softwareRequested()) {
        EXPECT_EQ(harness.renderer().getBackendName(), "software");
    } else {
        // Without a request for software the name depends on the machine, so it need only be
        // present.
        EXPECT_FALSE(harness.renderer().getBackendName().empty());
    }
    // Leaves in the log which back end produced the pixels of this run.
    std::printf("back end: %s\n", harness.renderer().getDescription().c_str());
}

TEST_F(SdlRendererTest, SolidQuadLandsWithTheOriginAtTheBottomLeft)
{
    auto& r = harness.renderer();
    r.beginFrame({0, 0, 0, 255});
    r.drawQuad(nullptr, quadFor({10, 20, 30, 40}, {255, 0, 0, 255}));
    r.endFrame();
    harness.readBack();
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(11, 21), Color4B(255, 0, 0, 255), 0);
    // Half a unit inside the far corner, which lies at 10 + 30 and 20 + 40. The next two probes
    // sit just beyond the right and top edges and must show the clear colour.
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(39.5f, 59.5f), Color4B(255, 0, 0, 255), 0);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(41, 30), Color4B(0, 0, 0, 255), 0);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(20, 61), Color4B(0, 0, 0, 255), 0);
    // Row 639 of the image is the bottom of the screen.
    EXPECT_COLOR_NEAR(harness.pixelAt(15, 639 - 25), Color4B(255, 0, 0, 255), 0);
}

TEST_F(SdlRendererTest, TextureKeepsItsTopRowUpAndFlipsWithTheCoordinates)
{
    auto texture = quadrantTexture();
    auto& r = harness.renderer();
    r.beginFrame({0, 0, 0, 255});
    r.drawQuad(texture, quadFor({0, 0, 100, 100}));
    TexturedQuad flipped = quadFor({200, 0, 100, 100});
    // Swapping corners 0 with 1 and 2 with 3 exchanges left and right in both rows. The positions
    // stay as they were, so the picture is mirrored in place.
    std::swap(flipped.texCoords[0], flipped.texCoords[1]);
    std::swap(flipped.texCoords[2], flipped.texCoords[3]);
    r.drawQuad(texture, flipped);
    r.endFrame();
    harness.readBack();
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(25, 75), Color4B(255, 0, 0, 255), 2);   // top-left
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(75, 75), Color4B(0, 255, 0, 255), 2);   // top-right
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(25, 25), Color4B(0, 0, 255, 255), 2);   // bottom-left
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(225, 75), Color4B(0, 255, 0, 255), 2);  // mirrored
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(275, 75), Color4B(255, 0, 0, 255), 2);
}

TEST_F(SdlRendererTest, TintAndOpacityModulateTheTexture)
{
    auto texture = quadrantTexture();
    auto& r = harness.renderer();
    r.beginFrame({0, 0, 0, 255});
    // Tint multiplies channel by channel: green (0, 255, 0) times (255, 128, 0) leaves 0, 255 ×
    // 128 / 255 = 128, 0.
    r.drawQuad(texture, quadFor({0, 0, 100, 100}, {255, 128, 0, 255}));
    // Opacity 128 over the black clear colour turns red 255 into about 128, while the frame itself
    // stays opaque.
    r.drawQuad(texture, quadFor({200, 0, 100, 100}, {255, 255, 255, 128}));
    r.endFrame();
    harness.readBack();
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(75, 25), Color4B(255, 128, 0, 255), 3);  // white × tint
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(75, 75), Color4B(0, 128, 0, 255), 3);    // green × tint
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(225, 75), Color4B(128, 0, 0, 255), 3);   // half over black
}

TEST_F(SdlRendererTest, ClipRectanglesNestAndCut)
{
    auto& r = harness.renderer();
    r.beginFrame({0, 0, 0, 255});
    r.pushClip({0, 0, 50, 50});
    r.pushClip({25, 25, 100, 100}); // intersected: 25..50
    r.drawQuad(nullptr, quadFor({0, 0, 200, 200}, {0, 0, 255, 255}));
    r.popClip();
    r.pushClip({300, 300, 0, 0}); // empty inside the outer clip: draws nothing
    r.drawQuad(nullptr, quadFor({0, 0, 200, 200}, {255, 0, 0, 255}));
    r.popClip();
    r.popClip();
    // Lies outside both earlier rectangles, so it appears only if the pops have emptied the stack.
    r.drawQuad(nullptr, quadFor({400, 0, 10, 10}, {0, 255, 0, 255}));
    r.endFrame();
    harness.readBack();
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(30, 30), Color4B(0, 0, 255, 255), 0);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(49.5f, 49.5f), Color4B(0, 0, 255, 255), 0);
    // Inside the first clip but left of the second. Red here would mean that the empty rectangle
    // had been taken for no clip at all.
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(20, 30), Color4B(0, 0, 0, 255), 0);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(51, 30), Color4B(0, 0, 0, 255), 0);
    // Inside the second rectangle, which reaches 125, but outside the first: blue here would mean
    // the inner clip had replaced the outer one instead of being intersected with it.
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(100, 100), Color4B(0, 0, 0, 255), 0);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(405, 5), Color4B(0, 255, 0, 255), 0); // clip popped
}

TEST_F(SdlRendererTest, QuadsOfOneTextureShareOneDrawCallAndOneUpload)
{
    auto a = quadrantTexture();
    // Same pixels as a but a separate object, so the counts below depend on texture identity and
    // not on content.
    auto b = quadrantTexture();
    auto& r = harness.renderer();
    // Draws 500 quads in 50 columns and 10 rows, 20 units apart; quad 73 lands in column 23, row
    // 1, at (460, 20). With alternate set, odd quads use b, so neighbours in drawing order never
    // share a texture.
    auto frame = [&](bool alternate) {
        r.beginFrame({0, 0, 0, 255});
        for (int i = 0; i < 500; ++i) {
            engine::Texture* t = alternate && i % 2 ? b.get() : a.get();
            r.drawQuad(t, quadFor({float(i % 50) * 20, float(i / 50) * 20, 16, 16}));
        }
        r.endFrame();
    };
    frame(false);
    EXPECT_EQ(r.getQuadCount(), 500);
    EXPECT_EQ(r.getDrawCallCount(), 1);
    EXPECT_EQ(r.getUploadCount(), 1);
    frame(false);
    // The counters cover one frame. The texture is already uploaded and unchanged, so drawing it
    // again costs no upload.
    EXPECT_EQ(r.getUploadCount(), 0);
    frame(true);
    // The texture changes at each quad, so no two quads can be merged and each takes a call of its
    // own.
    EXPECT_EQ(r.getDrawCallCount(), 500);
    EXPECT_EQ(r.getUploadCount(), 1); // b, once

    // A command splits the batch so that it sees everything queued before it.
    r.beginFrame({0, 0, 0, 255});
    r.drawQuad(a, quadFor({0, 0, 10, 10}));
    // Stays false if the command is not run, and also if the assertion inside it fails, since that
    // returns from the lambda alone and not from the test.
    bool ran = false;
    r.addCommand([&] {
        engine::Image* seen = r.readFrame();
        ASSERT_NE(seen, nullptr);
        // Row 639 of the image is the bottom of the screen, within the first quad's lower left
        // quarter.
        EXPECT_EQ(seen->pixelAt(1, 639), 0x0000FFFFu); // blue bottom-left quadrant, drawn
        ran = true;
    });
    r.drawQuad(a, quadFor({20, 0, 10, 10}));
    r.endFrame();
    EXPECT_TRUE(ran);
    // One call for the quad before the command and one for the quad after it, although both use
    // the same texture.
    EXPECT_EQ(r.getDrawCallCount(), 2);
}

TEST_F(SdlRendererTest, ChangedPixelsAreUploadedOnceOnTheNextDraw)
{
    auto texture = quadrantTexture();
    auto& r = harness.renderer();
    r.beginFrame({0, 0, 0, 255});
    r.drawQuad(texture, quadFor({0, 0, 10, 10}));
    r.endFrame();
    const uint8_t yellow[] = {255, 255, 0, 255};
    engine::RefPtr<engine::Image> image = engine::Image::create();
    ASSERT_TRUE(image->initWithRawData(yellow, 1, 1));
    // The new image is also smaller, 1 × 1 in place of 2 × 2, so the update has to cope with a
    // change of size.
    texture->updateWithImage(image);
    r.beginFrame({0, 0, 0, 255});
    r.drawQuad(texture, quadFor({0, 0, 10, 10}));
    // A second use in the same frame must not upload again. The probe at (25, 5) falls on this
    // quad, so it too has to show the new pixels.
    r.drawQuad(texture, quadFor({20, 0, 10, 10}));
    r.endFrame();
    EXPECT_EQ(r.getUploadCount(), 1);
    harness.readBack();
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(25, 5), Color4B(255, 255, 0, 255), 0);
}

TEST_F(SdlRendererTest, ScreenshotIsTheDesignSizeTopRowFirstWithAlpha)
{
    auto& r = harness.renderer();
    // Cleared with alpha 0, so that the untouched middle can prove that transparency reaches the
    // saved file.
    r.beginFrame({0, 0, 0, 0});
    r.drawQuad(nullptr, quadFor({0, 630, 1136, 10}, {255, 0, 0, 255}));  // top band
    r.drawQuad(nullptr, quadFor({0, 0, 100, 10}, {0, 0, 255, 128}));     // half-transparent
    r.endFrame();
    // The back end's name keeps runs on different back ends from writing to the same picture.
    std::string path = testing_support::scratchDirectory() + "screenshot_" + r.getBackendName() + ".png";
    ASSERT_TRUE(r.saveScreenshot(path));

    engine::RefPtr<engine::Image> shot = engine::Image::create();
    ASSERT_TRUE(shot->initWithImageFile(path));
    EXPECT_EQ(shot->getWidth(), 1136);
    EXPECT_EQ(shot->getHeight(), 640);
    EXPECT_EQ(shot->pixelAt(5, 0), 0xFF0000FFu);
    EXPECT_EQ(shot->pixelAt(5, 320) & 0xFF, 0u); // cleared to transparent
    // Row 635 from the top is about 4 units above the bottom, inside the band 10 high. Blue must
    // read 255 and not 128: the file holds straight colour with alpha beside it, not colour
    // already multiplied by alpha.
    uint32_t half = shot->pixelAt(5, 635);
    EXPECT_NEAR(int(half & 0xFF), 128, 2);
    EXPECT_NEAR(int((half >> 8) & 0xFF), 255, 2) << std::hex << half;
    std::remove(path.c_str());
}

} // namespace
