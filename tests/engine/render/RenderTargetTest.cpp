// Drawing into textures: read-back orientation and alpha, drawing them, nesting inside a frame.
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

namespace {

using engine::Color4B;
using lumicot::test::quadFor;

Color4B rgba(uint32_t p)
{
    return {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(harness.ok()); }
    // 64 × 32, transparent; red over the top-left quarter, half-transparent blue over the right half.
    engine::RefPtr<engine::Texture> paintedTarget()
    {
        engine::RefPtr<engine::Texture> target = engine::Texture::createRenderTarget(64, 32);
        auto& r = harness.renderer();
        Color4B clear{0, 0, 0, 0};
        EXPECT_TRUE(r.beginTarget(target, &clear));
        r.drawQuad(nullptr, quadFor({0, 16, 32, 16}, {255, 0, 0, 255}));
        r.drawQuad(nullptr, quadFor({32, 0, 32, 32}, {0, 0, 255, 128}));
        r.endTarget();
        return target;
    }
    lumicot::test::RenderHarness harness;
};

TEST_F(RenderTargetTest, ReadBackIsTopRowFirstWithStraightAlpha)
{
    auto target = paintedTarget();
    engine::RefPtr<engine::Image> image = harness.renderer().readTarget(target);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 64);
    EXPECT_EQ(image->getHeight(), 32);
    EXPECT_EQ(image->pixelAt(4, 4), 0xFF0000FFu);      // top-left
    EXPECT_EQ(image->pixelAt(4, 28) & 0xFF, 0u);        // bottom-left stays transparent
    EXPECT_COLOR_NEAR(rgba(image->pixelAt(50, 20)), Color4B(0, 0, 255, 128), 2);

    EXPECT_EQ(harness.renderer().readTarget(engine::Texture::createRenderTarget(8, 8)), nullptr); // never drawn
    EXPECT_EQ(engine::Texture::createRenderTarget(0, 8), nullptr);
}

TEST_F(RenderTargetTest, TargetDrawnInAFrameComposites)
{
    auto target = paintedTarget();
    auto& r = harness.renderer();
    r.beginFrame({255, 255, 255, 255});
    r.drawQuad(target, quadFor({100, 100, 64, 32}, Color4B::WHITE));
    r.endFrame();
    harness.readBack();
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(104, 128), Color4B(255, 0, 0, 255), 1);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(104, 104), Color4B(255, 255, 255, 255), 1);
    if (!r.isSoftware()) {
        // Premultiplied blending: half blue over white. The software back end has no such
        // blend mode and draws translucent target pixels darker.
        EXPECT_COLOR_NEAR(harness.pixelAtDesign(150, 116), Color4B(127, 127, 255, 255), 3);
    }
}

TEST_F(RenderTargetTest, TargetInsideAFrameLeavesTheFrameAndItsClipAlone)
{
    auto& r = harness.renderer();
    engine::RefPtr<engine::Texture> target = engine::Texture::createRenderTarget(16, 16);
    r.beginFrame({0, 0, 0, 255});
    r.pushClip({0, 0, 100, 100});
    r.drawQuad(nullptr, quadFor({0, 0, 50, 50}, {0, 255, 0, 255}));
    Color4B clear{0, 0, 255, 255};
    ASSERT_TRUE(r.beginTarget(target, &clear)); // the frame's clip does not apply inside
    EXPECT_TRUE(r.isDrawingIntoTarget());
    r.drawQuad(nullptr, quadFor({8, 8, 8, 8}, {255, 0, 0, 255}));
    r.drawQuad(target, quadFor({0, 0, 16, 16}, Color4B::WHITE)); // itself: ignored
    r.endTarget();
    r.drawQuad(nullptr, quadFor({0, 0, 200, 200}, {255, 255, 0, 255})); // clipped again to 100
    r.popClip();
    r.endFrame();
    EXPECT_FALSE(r.isDrawingIntoTarget());
    harness.readBack();
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(20, 20), Color4B(255, 255, 0, 255), 0);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(150, 150), Color4B(0, 0, 0, 255), 0);

    engine::RefPtr<engine::Image> image = r.readTarget(target);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelAt(12, 4), 0xFF0000FFu); // top-right quarter red
    EXPECT_EQ(image->pixelAt(4, 12), 0x0000FFFFu); // elsewhere the clear colour
}

} // namespace
