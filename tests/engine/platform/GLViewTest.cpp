// The GL view: fixed-height metrics, mouse and wheel as touches, text input, screenshots.
#include "tests/support/ScratchDirectory.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/platform/GLView.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using engine::GLView;
using engine::Vec2;
using Phase = GLView::TouchPhase;

// A copy of one touch handler call, kept so that a test can look at it after handleEvent has
// returned.
struct Recorded {
    Phase phase;
    std::vector<engine::TouchPoint> points;
};

class GLViewTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The hint must come before the video subsystem starts, since SDL picks its driver then;
        // the offscreen one needs no display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        view = GLView::create("Lumicot");
        ASSERT_TRUE(view) << SDL_GetError();
    }
    // Runs even when an assertion in SetUp has failed. The order matters: the view is uninstalled,
    // then the fixture's reference goes, then the pool's, and SDL's video, on which the views were
    // made, stops last.
    void TearDown() override
    {
        GLView::install(nullptr);
        view = nullptr;
        engine::AutoreleasePool::getInstance().clear(); // views made in the test go first
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EngineTest::TearDown();
    }
    // Puts a recorder in place of the view's default touch handler, so the test that checks the
    // default path to the Director leaves this call out.
    void record()
    {
        view->setTouchHandler([this](Phase phase, const std::vector<engine::TouchPoint>& points) {
            events.push_back({phase, points});
        });
    }
    // The event is zeroed first so that fields left unset here, such as the window id, have known
    // values. The y given is SDL's, counted down from the top of the window.
    static SDL_Event mouseButton(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Positive steps turn the wheel away from the user. The cursor position travels in the event,
    // so no real mouse is needed.
    static SDL_Event wheel(int steps, int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = steps;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        return e;
    }
    engine::RefPtr<GLView> view;
    std::vector<Recorded> events;
};

// The scale comes from the height alone, frame height / 640, and the visible width is then frame
// width / scale: the design height stays 640 and the width gives way.
TEST_F(GLViewTest, FixedHeightFillsTheHeightAndFollowsTheAspect)
{
    EXPECT_EQ(view->getFrameSize(), engine::Size(1136, 640));
    EXPECT_FLOAT_EQ(view->getScaleY(), 1.0f);
    struct Case {
        engine::Size frame;
        float scale;
        float visibleWidth;
    };
    // 1704x960 scales by 960 / 640 = 1.5 and shows 1704 / 1.5 = 1136 points; 960x480 scales by
    // 0.75 and shows 960 / 0.75 = 1280, as much as 1280x640 does at 1.0.
    for (const Case& c : {Case{{1704, 960}, 1.5f, 1136}, Case{{1280, 640}, 1.0f, 1280}, Case{{960, 480}, 0.75f, 1280}}) {
        engine::RefPtr<GLView> other = GLView::createWithFrameSize("Lumicot", c.frame);
        ASSERT_TRUE(other);
        other->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::FIXED_HEIGHT);
        EXPECT_FLOAT_EQ(other->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(other->getScaleY(), c.scale);
        EXPECT_EQ(other->getVisibleSize(), engine::Size(c.visibleWidth, 640));
        // View coordinates run down from the top left, design ones up from the bottom left, so the
        // view's bottom-left corner is the design origin.
        EXPECT_EQ(other->viewToDesign({0, c.frame.height}), Vec2(0, 0));
        EXPECT_EQ(other->viewToDesign({c.frame.width, 0}), Vec2(c.visibleWidth, 640));
    }
}

TEST_F(GLViewTest, InstallingHandsTheDirectorTheRendererAndMetrics)
{
    // Wider than the fixture's 1136 points, so sizes left over from another view would show up.
    engine::RefPtr<GLView> wide = GLView::createWithFrameSize("Lumicot", {1280, 640});
    GLView::install(wide);
    auto* director = engine::Director::getInstance();
    EXPECT_EQ(GLView::getInstalled(), wide.get());
    EXPECT_EQ(director->getRenderer(), wide->getRenderer());
    EXPECT_EQ(director->getVisibleSize(), engine::Size(1280, 640));
    EXPECT_EQ(director->getWinSize(), engine::Size(1280, 640));
    GLView::install(nullptr);
    EXPECT_EQ(director->getRenderer(), nullptr);
}

// handleEvent returns whether the event became a touch. Motion counts between press and release,
// so the five events sent here leave three recorded.
TEST_F(GLViewTest, MouseIsOneTouchInDesignPoints)
{
    record();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    motion.motion.y = 5;
    EXPECT_FALSE(view->handleEvent(motion)); // no button held: no touch
    EXPECT_TRUE(view->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 40)));
    motion.motion.x = 150;
    motion.motion.y = 140;
    EXPECT_TRUE(view->handleEvent(motion));
    EXPECT_TRUE(view->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 150, 140)));
    EXPECT_FALSE(view->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 150, 140))); // not down any more

    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].phase, Phase::BEGAN);
    EXPECT_EQ(events[1].phase, Phase::MOVED);
    EXPECT_EQ(events[2].phase, Phase::ENDED);
    // The design y is 640 - 40 = 600, as the frame is 640 high at scale 1; locationInView keeps
    // SDL's 40.
    EXPECT_EQ(events[0].points[0].location, Vec2(100, 600));
    EXPECT_EQ(events[0].points[0].locationInView, Vec2(100, 40));
    EXPECT_EQ(events[2].points[0].location, Vec2(150, 500));
    EXPECT_EQ(events[2].points[0].id, GLView::kMouseTouchId);
}

TEST_F(GLViewTest, TouchScreenFingersAreTouchesOfTheirOwn)
{
    record();
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    EXPECT_FALSE(view->handleEvent(finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f))); // never went down
    EXPECT_TRUE(view->handleEvent(finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f)));
    EXPECT_TRUE(view->handleEvent(finger(SDL_FINGERDOWN, 88, 0.0f, 1.0f)));
    EXPECT_TRUE(view->handleEvent(finger(SDL_FINGERUP, 77, 0.5f, 0.25f)));
    EXPECT_TRUE(view->handleEvent(finger(SDL_FINGERUP, 88, 0.0f, 1.0f)));
    ASSERT_EQ(events.size(), 4u);
    // SDL gives finger positions as fractions of the window, y downwards: x is 0.5 * 1136 = 568
    // and y is (1 - 0.25) * 640 = 480. The second finger, at 0 and 1, is in the bottom-left
    // corner.
    EXPECT_EQ(events[0].points[0].location, Vec2(568, 480));
    EXPECT_EQ(events[1].points[0].location, Vec2(0, 0));
    // A finger keeps one touch id from down to up, and two fingers held together get different
    // ones.
    EXPECT_EQ(events[0].points[0].id, events[2].points[0].id);
    EXPECT_NE(events[0].points[0].id, events[1].points[0].id);
    EXPECT_GE(events[0].points[0].id, GLView::kFirstFingerTouchId);
    EXPECT_EQ(events[2].phase, Phase::ENDED);
}

TEST_F(GLViewTest, EachWheelStepIsATwoFingerPinchAroundTheCursor)
{
    record();
    EXPECT_TRUE(view->handleEvent(wheel(1, 500, 300))); // design (500, 340)
    // As two real fingers: began, a first move where they are, the move apart, ended.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].phase, Phase::BEGAN);
    EXPECT_EQ(events[1].phase, Phase::MOVED);
    EXPECT_EQ(events[2].phase, Phase::MOVED);
    EXPECT_EQ(events[3].phase, Phase::ENDED);
    for (const Recorded& r : events) {
        ASSERT_EQ(r.points.size(), 2u);
        EXPECT_NE(r.points[0].id, r.points[1].id);
        EXPECT_NE(r.points[0].id, GLView::kMouseTouchId);
        // The midpoint has to stay on the cursor through the whole gesture, or zooming would also
        // shift the picture.
        Vec2 centre = (r.points[0].location + r.points[1].location) / 2;
        EXPECT_FLOAT_EQ(centre.x, 500);
        EXPECT_FLOAT_EQ(centre.y, 340);
    }
    auto spread = [&](size_t i) { return events[i].points[0].location.distance(events[i].points[1].location); };
    EXPECT_FLOAT_EQ(spread(0), 200);
    EXPECT_FLOAT_EQ(spread(1), 200); // the start distance of a recogniser
    EXPECT_FLOAT_EQ(spread(2), 220); // wheel up spreads the fingers by 1.1: zoom in
    EXPECT_FLOAT_EQ(spread(3), 220);

    events.clear();
    EXPECT_TRUE(view->handleEvent(wheel(-2, 500, 300)));
    // Two steps of four events make eight; indexes 1 and 2 belong to the first pinch, which closes
    // from 200 to about 181.8.
    ASSERT_EQ(events.size(), 8u); // one pinch per step
    EXPECT_FLOAT_EQ(spread(1), 200);
    EXPECT_NEAR(spread(2), 200 / 1.1f, 1e-3);
}

TEST_F(GLViewTest, DefaultTouchesReachTheDirectorsListeners)
{
    GLView::install(view);
    std::vector<Vec2> began;
    int ended = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch* touch, engine::Event*) {
        began.push_back(touch->getLocation());
        return true;
    };
    listener->onTouchEnded = [&](engine::Touch*, engine::Event*) { ++ended; };
    // Fixed priority needs no node, and this test sets up no scene.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    view->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 630));
    view->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 10, 630));
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0], Vec2(10, 10));
    EXPECT_EQ(ended, 1);
}

// One log for all four calls, so a test checks their order as well as their text: + inserted, ~
// marked, < deleted, ! return.
class RecordingText : public engine::TextInputDelegate {
public:
    void insertText(const std::string& text) override { log += "+" + text; }
    void deleteBackward() override { log += "<"; }
    void setMarkedText(const std::string& text) override { log += "~" + text; }
    void returnPressed() override { log += "!"; }
    std::string log;
};

TEST_F(GLViewTest, TextEventsGoToTheOpenField)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "号码");
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::snprintf(edit.edit.text, sizeof edit.edit.text, "%s", "hao");
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    SDL_Event enter = backspace;
    enter.key.keysym.sym = SDLK_RETURN;

    EXPECT_FALSE(view->handleEvent(text)); // no field open
    RecordingText field;
    view->setIMEKeyboardState(true, &field);
    EXPECT_TRUE(view->isIMEKeyboardOpen());
    // The order an input method would give: "hao" being composed, the characters that replace it,
    // then one deletion and return.
    for (const SDL_Event& e : {edit, text, backspace, enter}) EXPECT_TRUE(view->handleEvent(e));
    EXPECT_EQ(field.log, "~hao+号码<!");
    // The view was given the address of a local, so the field is closed before it goes out of
    // scope; text is refused from here on.
    view->setIMEKeyboardState(false);
    EXPECT_FALSE(view->handleEvent(text));
    EXPECT_EQ(field.log, "~hao+号码<!");
}

TEST_F(GLViewTest, ScreenshotOfTheLastFrameIsTheDesignSize)
{
    GLView::install(view);
    auto* director = engine::Director::getInstance();
    director->setClearColor({10, 20, 30, 255});
    // An empty scene draws nothing over the clear colour, so the pixel read below must be that
    // colour: 10, 20, 30, 255 is 0A 14 1E FF, red in the highest byte.
    director->runWithScene(engine::Scene::create());
    lumicot::test::stepFrames(1);
    std::string path = testing_support::scratchDirectory() + "glview_shot.png";
    ASSERT_TRUE(view->saveScreenshot(path));
    engine::RefPtr<engine::Image> shot = engine::Image::create();
    ASSERT_TRUE(shot->initWithImageFile(path));
    EXPECT_EQ(shot->getWidth(), 1136);
    EXPECT_EQ(shot->getHeight(), 640);
    EXPECT_EQ(shot->pixelAt(600, 300), 0x0A141EFFu);
    std::remove(path.c_str());
}

} // namespace
