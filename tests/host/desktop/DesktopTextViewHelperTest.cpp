// The desktop text view: one engine text view in the director's overlay, above every scene and
// dialog, with the host's values, pixels, touches and typed text.
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextField.h"
#include "host/desktop/DesktopHostServices.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

namespace {

using engine::Color4B;
using engine::Director;
using engine::Rect;
using host::DesktopTextViewHelper;
using lumicot::test::stepFrames;
using lumicot::test::tap;

constexpr Color4B kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255},
    kYellow{255, 255, 0, 255}, kGrey{90, 90, 90, 255};
const char* const kPlaceholder = "感谢使用Lumicot。请反馈使用中的意见和问题，谢谢。（10-1000个字符）";

// Window pixels (y down) of the view in the tests below, and the same area in design points
// (y up) under the 1:1 mapping of a 640-pixel-high window.
constexpr int kX = 100, kY = 40, kW = 400, kH = 200;
const Rect kDesignArea(100, 400, 400, 200);

// A layer that counts the touches it is offered and claims them all, as a modal dialog does.
struct TouchCounter {
    engine::Node* attachTo(engine::Node* parent, const Color4B& color, int z = 0)
    {
        auto* layer = engine::LayerColor::create(color);
        parent->addChild(layer, z);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) { ++began; return true; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        return layer;
    }
    int began = 0;
};

class DesktopTextViewHelperTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        scene = engine::Scene::create();
        sceneTouches.attachTo(scene, kGreen);
        showFrame(scene);
    }
    // The feedback form's view: created, placed, coloured, shown.
    void showFeedbackView(const Color4B& background = kBlue)
    {
        view.createTextView(1.0f);
        view.setRect(kX, kY, kW, kH);
        view.setFontSize(16);
        view.setTextColor(kYellow.r, kYellow.g, kYellow.b, kYellow.a);
        view.setBackgroundColor(background.r, background.g, background.b, background.a);
        view.setPlaceholdColor(kRed.r, kRed.g, kRed.b, kRed.a);
        view.setPlacehold(kPlaceholder);
        view.setVisible(true);
    }
    int pixelsNear(const Rect& area, Color4B color, int tolerance = 40)
    {
        return harness.countPixelsNear(area, color, tolerance);
    }

    engine::Scene* scene = nullptr;
    TouchCounter sceneTouches;
    DesktopTextViewHelper view;
};

TEST_F(DesktopTextViewHelperTest, ValuesRoundTripAndReachTheView)
{
    view.setPlacehold("before");   // kept until there is a view
    view.setBackgroundColor(-5, 300, 7, 128);
    EXPECT_FALSE(view.isCreated());
    EXPECT_EQ(view.getPlacehold(), "before");

    view.createTextView(2.0f);
    ASSERT_TRUE(view.isCreated());
    engine::ui::TextView* shown = view.getView();
    EXPECT_EQ(shown->getParent(), Director::getInstance()->getOverlayNode());
    EXPECT_FALSE(shown->isVisible()); // created hidden and empty
    EXPECT_EQ(view.getText(), "");
    EXPECT_EQ(shown->getPlaceHolder(), "before");
    EXPECT_EQ(view.getBackgroundColor(), (DesktopTextViewHelper::Rgba{0, 255, 7, 128})); // clamped
    EXPECT_EQ(shown->getBackgroundColor(), Color4B(0, 255, 7, 128));

    view.setRect(kX, kY, kW, kH);
    EXPECT_EQ(view.getRect(), (std::array<int, 4>{kX, kY, kW, kH}));
    EXPECT_EQ(shown->getPosition(), kDesignArea.origin);
    EXPECT_EQ(shown->getContentSize(), kDesignArea.size);

    view.setText("第一行\nsecond");
    EXPECT_EQ(view.getText(), "第一行\nsecond");
    EXPECT_EQ(shown->getString(), "第一行\nsecond");
    view.setPlacehold(kPlaceholder);
    EXPECT_EQ(view.getPlacehold(), kPlaceholder);
    view.setFontSize(16);
    EXPECT_FLOAT_EQ(view.getFontSize(), 16);
    EXPECT_FLOAT_EQ(shown->getFontSize(), 32); // 16 at scale 2, mapped 1:1 without a GL view
    view.setVisible(true);
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(shown->isVisible());
    view.setEnable(false);
    EXPECT_FALSE(view.isEnabled());
    EXPECT_FALSE(shown->isEnabled());

    view.createTextView(1.0f); // a new view takes the old one's place, hidden and empty again
    EXPECT_NE(view.getView(), shown);
    EXPECT_EQ(Director::getInstance()->getOverlayNode()->getChildrenCount(), 1u);
    EXPECT_EQ(view.getText(), "");
    EXPECT_FALSE(view.getView()->isVisible());
    EXPECT_EQ(view.getView()->getPlaceHolder(), kPlaceholder);
    EXPECT_FALSE(view.getView()->isEnabled());
}

TEST_F(DesktopTextViewHelperTest, AVisibleViewShowsItsBackgroundAndPlaceholderAndHiddenDrawsNothing)
{
    showFeedbackView();
    showFrame();
    int area = int(kDesignArea.size.width * kDesignArea.size.height);
    EXPECT_GT(pixelsNear(kDesignArea, kBlue, 8), area / 2);
    EXPECT_TRUE(lumicot::test::near(harness.pixelAtDesign(495, 405), kBlue, 8)); // away from the text
    EXPECT_TRUE(lumicot::test::near(harness.pixelAtDesign(95, 500), kGreen, 8));  // just left of it
    EXPECT_GT(pixelsNear(kDesignArea, kRed), 30);                                  // the placeholder
    EXPECT_EQ(pixelsNear(kDesignArea, kYellow), 0);

    view.setText("反馈的内容");
    showFrame();
    EXPECT_EQ(pixelsNear(kDesignArea, kRed), 0); // text instead of the placeholder
    EXPECT_GT(pixelsNear(kDesignArea, kYellow), 30);

    view.setVisible(false);
    showFrame();
    EXPECT_EQ(pixelsNear(kDesignArea, kBlue, 8), 0);
    EXPECT_EQ(pixelsNear(kDesignArea, kYellow), 0);
    EXPECT_EQ(pixelsNear(kDesignArea, kGreen, 8), area);
}

TEST_F(DesktopTextViewHelperTest, ATransparentBackgroundLetsTheGameShowThrough)
{
    showFeedbackView(Color4B(0, 0, 0, 0));
    showFrame();
    EXPECT_TRUE(lumicot::test::near(harness.pixelAtDesign(495, 405), kGreen, 8));
    EXPECT_GT(pixelsNear(kDesignArea, kRed), 30);
}

TEST_F(DesktopTextViewHelperTest, TypedTextReachesGetTextAndHidingLetsGoOfTheKeyboard)
{
    showFeedbackView();
    int shown = 0;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(
        engine::EventListenerCustom::create(engine::ui::kKeyboardWillShow, [&](engine::EventCustom*) { ++shown; }), 1);

    tap({300, 500});
    EXPECT_EQ(sceneTouches.began, 0); // the view took the touch
    ASSERT_EQ(engine::ui::TextField::getAttached(), view.getView());
    EXPECT_EQ(shown, 1);
    engine::TextInputDelegate* input = engine::ui::TextField::getAttached();
    input->insertText("请反馈");
    input->returnPressed(); // a line break, not the end of editing
    input->insertText("ok!");
    input->deleteBackward();
    EXPECT_EQ(view.getText(), "请反馈\nok");

    view.setVisible(false);
    EXPECT_EQ(engine::ui::TextField::getAttached(), nullptr);
    EXPECT_EQ(view.getText(), "请反馈\nok");
    tap({300, 500});
    EXPECT_EQ(sceneTouches.began, 1); // a hidden view takes nothing
}

// While the view holds the keyboard it rises with the form the game moves up, and what the
// player taps on the form below it (its submit button) is no longer under the view.
TEST_F(DesktopTextViewHelperTest, TheViewRisesWithTheFormWhileItHoldsTheKeyboard)
{
    showFeedbackView();
    const engine::Vec2 place = view.getView()->getPosition();
    tap({300, 500});
    ASSERT_EQ(engine::ui::TextField::getAttached(), view.getView());
    EXPECT_TRUE(view.isLiftedForKeyboard());
    EXPECT_EQ(view.getView()->getPosition(), place + engine::Vec2(0, DesktopTextViewHelper::kKeyboardLift));
    EXPECT_EQ(view.getRect(), (std::array<int, 4>{kX, kY, kW, kH})) << "the frame the game gave is kept";
    // Below the risen view: the scene gets the touch now.
    tap({300, place.y + 20});
    EXPECT_EQ(sceneTouches.began, 1);
    // A frame given meanwhile is risen too; hiding lets go of the keyboard and drops it back.
    view.setRect(kX, kY + 10, kW, kH);
    EXPECT_EQ(view.getView()->getPosition(), place + engine::Vec2(0, DesktopTextViewHelper::kKeyboardLift - 10));
    view.setVisible(false);
    EXPECT_FALSE(view.isLiftedForKeyboard());
    EXPECT_EQ(view.getView()->getPosition(), place - engine::Vec2(0, 10));
}

TEST_F(DesktopTextViewHelperTest, ADisabledViewTakesNoTouches)
{
    showFeedbackView();
    view.setEnable(false);
    tap({300, 500});
    EXPECT_EQ(sceneTouches.began, 1);
    EXPECT_EQ(engine::ui::TextField::getAttached(), nullptr);

    view.setEnable(true);
    tap({300, 500});
    EXPECT_EQ(sceneTouches.began, 1);
    EXPECT_EQ(engine::ui::TextField::getAttached(), view.getView());

    view.setEnable(false); // disabling while editing lets go of the keyboard
    EXPECT_EQ(engine::ui::TextField::getAttached(), nullptr);
}

TEST_F(DesktopTextViewHelperTest, TheViewSitsAboveANotificationDialogAndSurvivesReplaceScene)
{
    engine::Node* notification = engine::Node::create();
    Director::getInstance()->setNotificationNode(notification);
    TouchCounter dialog;
    dialog.attachTo(notification, kGrey, 10000);
    showFeedbackView();
    showFrame();
    EXPECT_TRUE(lumicot::test::near(harness.pixelAtDesign(495, 405), kBlue, 8));
    EXPECT_TRUE(lumicot::test::near(harness.pixelAtDesign(95, 500), kGrey, 8));

    tap({300, 500});
    EXPECT_EQ(dialog.began, 0);
    EXPECT_EQ(engine::ui::TextField::getAttached(), view.getView());
    tap({50, 50});
    EXPECT_EQ(dialog.began, 1); // outside the view the dialog has its touches
    EXPECT_EQ(sceneTouches.began, 0);

    Director::getInstance()->setNotificationNode(nullptr);
    engine::Scene* next = engine::Scene::create();
    TouchCounter nextTouches;
    nextTouches.attachTo(next, kGreen);
    Director::getInstance()->replaceScene(next);
    stepFrames(2);
    showFrame();
    EXPECT_TRUE(view.getView()->isRunning());
    // Still holding the keyboard, so risen with its form.
    EXPECT_TRUE(lumicot::test::near(harness.pixelAtDesign(495, 405 + DesktopTextViewHelper::kKeyboardLift), kBlue, 8));
    view.getView()->detachWithIME();
    tap({300, 500});
    EXPECT_EQ(nextTouches.began, 0);
    EXPECT_EQ(engine::ui::TextField::getAttached(), view.getView());
}

TEST_F(DesktopTextViewHelperTest, AViewGivenAnOverlayThatWasRemovedGoesBackWhenShown)
{
    showFeedbackView();
    Director::getInstance()->setOverlayNode(nullptr);
    view.setVisible(false);
    view.setVisible(true);
    ASSERT_NE(Director::getInstance()->getOverlayNode(), nullptr);
    EXPECT_EQ(view.getView()->getParent(), Director::getInstance()->getOverlayNode());
    showFrame();
    EXPECT_TRUE(lumicot::test::near(harness.pixelAtDesign(495, 405), kBlue, 8));
}

// Under a GL view twice the design size the host's pixels are twice the design points: the
// settings screen's rectangle (design rect × 2) and font (16 at scale 2) come out as designed,
// and SDL's text input reaches the view.
class DesktopTextViewOnAGLViewTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        glView = engine::GLView::createWithFrameSize("Lumicot", {2272, 1280});
        ASSERT_TRUE(glView) << SDL_GetError();
        glView->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::FIXED_HEIGHT);
        engine::GLView::install(glView);
        Director::getInstance()->runWithScene(engine::Scene::create());
        stepFrames(1);
    }
    void TearDown() override
    {
        engine::GLView::install(nullptr);
        glView = nullptr;
        engine::AutoreleasePool::getInstance().clear();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EngineTest::TearDown();
    }
    engine::RefPtr<engine::GLView> glView;
    DesktopTextViewHelper view;
};

TEST_F(DesktopTextViewOnAGLViewTest, PixelsMapThroughTheViewScaleAndTypingArrives)
{
    float scale = glView->getScaleY();
    ASSERT_FLOAT_EQ(scale, 2.0f);
    view.createTextView(scale);
    view.setRect(int(100 * scale), int(40 * scale), int(400 * scale), int(200 * scale));
    view.setFontSize(16);
    view.setVisible(true);
    EXPECT_EQ(view.getView()->getPosition(), kDesignArea.origin);
    EXPECT_EQ(view.getView()->getContentSize(), kDesignArea.size);
    EXPECT_FLOAT_EQ(view.getView()->getFontSize(), 16);

    tap({300, 500});
    ASSERT_TRUE(glView->isIMEKeyboardOpen());
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::strcpy(typed.text.text, "意见");
    EXPECT_TRUE(glView->handleEvent(typed));
    EXPECT_EQ(view.getText(), "意见");

    // The rise is in design points: twice as many window pixels at this scale.
    EXPECT_EQ(view.getView()->getPosition(), kDesignArea.origin + engine::Vec2(0, DesktopTextViewHelper::kKeyboardLift));

    view.setVisible(false);
    EXPECT_FALSE(glView->isIMEKeyboardOpen());
    EXPECT_EQ(view.getView()->getPosition(), kDesignArea.origin);
}

} // namespace
