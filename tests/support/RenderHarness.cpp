// Headless renderer set-up and pixel read-back for tests.
#include "tests/support/ScratchDirectory.h"
#include "tests/support/RenderHarness.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumicot::test {

// Sets up a hidden SDL window with a real renderer and reads its frames back for pixel checks. If
// video, window or renderer fails, renderer_ stays null and ok() is false, which must be checked
// before drawing or reading. RenderTest attaches the renderer to the director; showFrame then
// steps one frame and calls readBack, whose stored image the pixel functions sample.
RenderHarness::RenderHarness(int width, int height) : width_(width), height_(height)
{
    // SDL picks its driver during initialisation, so the hint has to come first.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    bool software = false;
    window_ = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_HIDDEN | engine::SdlRenderer::windowFlags());
    if (!window_) {
        // No GL surface: the software back end needs none.
        window_ = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_HIDDEN);
        software = true;
    }
    if (window_) renderer_ = engine::SdlRenderer::create(window_, software);
}

RenderHarness::~RenderHarness()
{
    frame_.reset();
    // The renderer was created on the window, so it goes before it.
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const engine::Image& RenderHarness::readBack()
{
    // A null result also drops the previous frame; pixelAt then gives transparent black and
    // countPixelsNear gives 0.
    frame_ = renderer_->readFrame();
    static engine::Image empty;
    return frame_ ? *frame_ : empty;
}

engine::Color4B RenderHarness::pixelAt(int x, int y) const
{
    if (!frame_) return {0, 0, 0, 0};
    uint32_t p = frame_->pixelAt(x, y);
    // Red is in the top byte: 0x11223344 gives 0x11, 0x22, 0x33, 0x44.
    return {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

// With height 640 and scale 1, y = 0.5 lands in row 639, the bottom one, while y = 0 gives 640,
// past the last row.
engine::Color4B RenderHarness::pixelAtDesign(float x, float y) const
{
    float scale = renderer_->getDesignScale();
    // Pixel row r covers design heights (height - r - 1, height - r]: sample pixel centres.
    return pixelAt(int(std::floor(x * scale)), int(std::floor(float(height_) - y * scale)));
}

int RenderHarness::countPixelsNear(const engine::Rect& rect, engine::Color4B color, int tolerance) const
{
    if (!frame_) return 0;
    float scale = renderer_->getDesignScale();
    // The upper ends are exclusive and y is flipped: at scale 1 and height 640, a 30 × 40
    // rectangle at (10, 20) covers columns 10 to 39 and rows 580 to 619.
    int x0 = int(rect.getMinX() * scale), x1 = int(rect.getMaxX() * scale);
    int y0 = int(float(height_) - rect.getMaxY() * scale), y1 = int(float(height_) - rect.getMinY() * scale);
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (near(pixelAt(x, y), color, tolerance)) ++count;
        }
    }
    return count;
}

void RenderTest::SetUp()
{
    // The base reset leaves the director without a renderer, so ours is set after it.
    EngineTest::SetUp();
    ASSERT_TRUE(harness.ok()) << SDL_GetError();
    engine::Director::getInstance()->setRenderer(&harness.renderer());
}

void RenderTest::TearDown()
{
    // The director outlives the harness, a member of this fixture, so it must let go of the
    // renderer here.
    engine::Director::getInstance()->setRenderer(nullptr);
    EngineTest::TearDown();
}

// A null or non-Scene argument changes no scene and just draws the current one again; a different
// scene replaces the running one.
void RenderTest::showFrame(engine::Node* scene)
{
    auto* director = engine::Director::getInstance();
    if (auto* asScene = dynamic_cast<engine::Scene*>(scene)) {
        if (!director->getRunningScene() && director->getSceneCount() == 0) {
            director->runWithScene(asScene);
        } else if (director->getRunningScene() != asScene) {
            director->replaceScene(asScene);
        }
    }
    stepFrames(1);
    harness.readBack();
}

std::string writePng(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height)
{
    engine::RefPtr<engine::Image> image = engine::Image::create();
    std::string path = testing_support::scratchDirectory() + name;
    // ASSERT_TRUE needs a void function, so failures are recorded and the path is returned anyway.
    EXPECT_TRUE(image->initWithRawData(rgba.data(), width, height));
    EXPECT_TRUE(image->saveToFile(path));
    return path;
}

engine::TexturedQuad quadFor(const engine::Rect& r, engine::Color4B color)
{
    engine::TexturedQuad q;
    q.positions[0] = {r.getMinX(), r.getMinY()};
    q.positions[1] = {r.getMaxX(), r.getMinY()};
    q.positions[2] = {r.getMinX(), r.getMaxY()};
    q.positions[3] = {r.getMaxX(), r.getMaxY()};
    // Corners run bottom left, bottom right, top left, top right. Texture v grows downwards, so
    // the bottom corners take v = 1.
    q.texCoords[0] = {0, 1};
    q.texCoords[1] = {1, 1};
    q.texCoords[2] = {0, 0};
    q.texCoords[3] = {1, 0};
    q.color = color;
    return q;
}

bool near(engine::Color4B a, engine::Color4B b, int tolerance)
{
    // Byte channels widen to int before subtracting, so 10 - 250 is -240 and does not wrap.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string describe(engine::Color4B c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    return text;
}

} // namespace lumicot::test
