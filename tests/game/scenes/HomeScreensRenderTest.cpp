// The loading bar, the user card and the counter bubble drawn for real and read back.
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "game/scenes/BubbleLayer.h"
#include "game/scenes/RoomLoadingLayer.h"
#include "game/scenes/UserLayer.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

namespace {

// Draws three home-screen widgets for real and judges them by the pixels that come back rather
// than by their own state. SetUp points the file search path at the content directory before a
// widget is created and shows one scene, which the tests add their widgets to. A test sets a
// value, draws a frame with showFrame and then measures either a run of one colour with runFrom or
// a count of near-white pixels through the harness.
class HomeScreensRenderTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        savedPaths_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        scene_ = engine::Scene::create();
        showFrame(scene_.get());
    }
    void TearDown() override
    {
        // The search paths sit in a process-wide singleton, so the saved ones go back here;
        // otherwise later tests would look for files under the content directory only.
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        RenderTest::TearDown();
    }

    // Pixels along the row `y` (design points) from `left` that keep the colour found at `left`.
    int runFrom(float left, float y) const
    {
        const engine::Color4B start = harness.pixelAtDesign(left, y);
        int run = 0;
        while (left + run < harness.width()) {
            const engine::Color4B p = harness.pixelAtDesign(left + run, y);
            // Each pixel is compared with the first one, not with its neighbour, so a slow
            // gradient cannot carry the run on into another colour.
            if (std::abs(p.r - start.r) > 24 || std::abs(p.g - start.g) > 24 || std::abs(p.b - start.b) > 24) break;
            ++run;
        }
        return run;
    }

    std::vector<std::string> savedPaths_;
    engine::RefPtr<engine::Scene> scene_;
};

TEST_F(HomeScreensRenderTest, BarFillFollowsThePercentage)
{
    RoomLoadingLayer* layer = RoomLoadingLayer::create({1136, 640}, RoomLoadingLayer::kOwnRoomKind);
    ASSERT_NE(layer, nullptr);
    scene_->addChild(layer);
    engine::ui::LoadingBar* bar = layer->getBar();
    const float width = bar->getContentSize().width;
    const float left = bar->getPositionX() - width / 2;
    const float y = bar->getPositionY() - bar->getContentSize().height / 2;
    for (int percent : {20, 55, 90}) {
        layer->setProgress(percent);
        showFrame();
        // From a little inside the rounded left end to where the fill stops.
        const int filled = runFrom(left + 12, y) + 12;
        // The run starts 12 inside the bar and 12 is added back, so the count is a length from the
        // left edge: 55 percent should end at 0.55 of the width, give or take 16.
        EXPECT_NEAR(filled, width * percent / 100.0f, 16) << percent << "%";
    }
}

TEST_F(HomeScreensRenderTest, CardGrowsWithALongName)
{
    auto widthFor = [&](const std::string& name) {
        UserLayer* card = UserLayer::create();
        EXPECT_NE(card, nullptr);
        // ASSERT_NE returns without a value and cannot stand in a lambda that returns int, hence
        // the EXPECT followed by a plain return.
        if (!card) return 0;
        card->setGuestState(false);
        card->setName(name);
        card->setGold("120");
        card->setNeedsLayout();
        card->setPosition(18, 640 - 12 - UserLayer::kHeight);
        scene_->addChild(card);
        showFrame();
        engine::ui::Widget* bar = card->getNameBar();
        const engine::Vec2 mid = bar->convertToWorldSpace({bar->getContentSize().width / 2, bar->getContentSize().height / 2});
        // The bar's right end, found by walking right from its middle over its own colour.
        const int drawn = runFrom(mid.x, mid.y);
        // Both cards use the same position, so the first has to go before the second is measured.
        card->removeFromParent();
        return int(mid.x) + drawn;
    };
    const int shortEnd = widthFor("小美");
    const int longEnd = widthFor("一个名字特别特别长的玩家朋友");
    EXPECT_GT(longEnd, shortEnd + 120) << "the name bar reaches further right for the long name";
}

TEST_F(HomeScreensRenderTest, BubbleShows99PlusFor150Notes)
{
    auto whitePixels = [&](const std::string& text) {
        BubbleLayer* bubble = BubbleLayer::create();
        EXPECT_NE(bubble, nullptr);
        if (!bubble) return 0;
        bubble->setNumber(text);
        bubble->setPosition(500, 300);
        scene_->addChild(bubble);
        showFrame();
        const int count = harness.countPixelsNear({500, 300, BubbleLayer::kSize, BubbleLayer::kSize},
                                                  {255, 255, 255, 255}, 30);
        bubble->removeFromParent();
        return count;
    };
    EXPECT_EQ(BubbleLayer::boardText(150), "99+");
    // The bubble's picture has white of its own; the label's pixels come on top of it.
    const int empty = whitePixels("");
    const int one = whitePixels("9") - empty;
    const int capped = whitePixels(BubbleLayer::boardText(150)) - empty;
    EXPECT_GT(one, 10) << "the digit is drawn in white on the bubble";
    // Comparing with twice one digit leaves room for narrower signs: if "9" adds 40 pixels, "99+"
    // must add more than 80.
    EXPECT_GT(capped, 2 * one) << "\"99+\" draws three signs";
}

} // namespace
