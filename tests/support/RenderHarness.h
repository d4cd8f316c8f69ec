// A real headless SdlRenderer for tests: an offscreen window of the design size and pixel reads.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Node.h"
#include "tests/support/EngineTest.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace lumicot::test {

// Opens SDL's video (offscreen driver unless the environment chose another) and a hidden
// window of `width` × `height` pixels with the renderer SdlRenderer::create picks, which obeys
// LUMICOT_RENDERER. One design point is one pixel.
class RenderHarness {
public:
    explicit RenderHarness(int width = 1136, int height = 640);
    ~RenderHarness();
    RenderHarness(const RenderHarness&) = delete;
    RenderHarness& operator=(const RenderHarness&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    engine::SdlRenderer& renderer() { return *renderer_; }
    SDL_Window* window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Reads the last finished frame back; kept until the next call.
    const engine::Image& readBack();
    // RGBA of the pixel under design point (x, y) (bottom-left origin) of the last read-back.
    engine::Color4B pixelAtDesign(float x, float y) const;
    // RGBA of pixel (x, y) with the top row first, of the last read-back.
    engine::Color4B pixelAt(int x, int y) const;
    // Number of pixels inside design rectangle `rect` whose colour is within `tolerance` of
    // `color` on every channel (alpha included).
    int countPixelsNear(const engine::Rect& rect, engine::Color4B color, int tolerance) const;

private:
    int width_, height_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    engine::RefPtr<engine::Image> frame_;
};

// A fresh director drawing into a real headless renderer; scenes shown by showFrame().
class RenderTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs `scene` (the first time) and draws one frame, then reads it back.
    void showFrame(engine::Node* scene = nullptr);
    RenderHarness harness;
};

// A PNG in the test temporary directory made of `rgba` pixels (width × height × 4 bytes);
// returns its path.
std::string writePng(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height);

// A quad straight onto world rectangle `worldRect`, the whole texture upright.
engine::TexturedQuad quadFor(const engine::Rect& worldRect, engine::Color4B color = engine::Color4B::WHITE);

// Whether two colours are within `tolerance` on every channel.
bool near(engine::Color4B a, engine::Color4B b, int tolerance);
std::string describe(engine::Color4B c);

} // namespace lumicot::test

#define EXPECT_COLOR_NEAR(actual, expected, tolerance)                                                   \
    EXPECT_TRUE(::lumicot::test::near(actual, expected, tolerance))                                      \
        << ::lumicot::test::describe(actual) << " vs " << ::lumicot::test::describe(expected)
