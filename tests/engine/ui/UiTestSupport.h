// A running scene for widget tests, and a recorder of widget touch events.
#pragma once

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/support/EngineTest.h"
#include "tests/support/RenderHarness.h"

#include <string>
#include <vector>

namespace lumicot::test {

class UiTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
    }
    engine::Scene* scene = nullptr;
};

// A running scene drawn by a real headless renderer, with the UI fixtures on the search path.
class PixelUiTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(harness.ok());
        engine::FileUtils::getInstance()->setSearchPaths({std::string(LUMICOT_FIXTURES_DIR) + "/ui"});
        engine::Director::getInstance()->setRenderer(&harness.renderer());
    }
    void TearDown() override
    {
        engine::Director::getInstance()->setRenderer(nullptr);
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        UiTest::TearDown();
    }
    engine::Color4B pixel(float x, float y) { return harness.pixelAtDesign(x, y); }
    void render()
    {
        stepFrames(1);
        harness.readBack();
    }
    RenderHarness harness;
};

#define EXPECT_PIXEL(x, y, colour)                                                        \
    EXPECT_TRUE(lumicot::test::near(pixel(x, y), colour, 8))                               \
        << "at (" << (x) << ", " << (y) << "): " << lumicot::test::describe(pixel(x, y))

inline constexpr engine::Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255}, kGrey{128, 128, 128, 255}, kWhite{255, 255, 255, 255},
    kMagenta{255, 0, 255, 255}, kCyan{0, 255, 255, 255}, kBlack{0, 0, 0, 255};

// A touch-enabled widget tagged `tag` covering `rect` of its parent (anchored at its corner).
inline engine::ui::Widget* tappable(int tag, engine::Rect rect)
{
    engine::ui::Widget* w = engine::ui::Widget::create();
    w->setTag(tag);
    w->setAnchorPoint({0, 0});
    w->setPosition(rect.origin);
    w->setContentSize(rect.size);
    w->setTouchEnabled(true);
    return w;
}

// Records "tag:phase" for every touch event of the widgets it listens to.
struct TouchLog {
    void listen(engine::ui::Widget* widget)
    {
        widget->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            static const char* names[] = {"began", "moved", "ended", "cancelled"};
            events.push_back(std::to_string(static_cast<engine::ui::Widget*>(sender)->getTag()) + ":" +
                             names[static_cast<int>(type)]);
        });
    }
    std::vector<std::string> events;
};

} // namespace lumicot::test
