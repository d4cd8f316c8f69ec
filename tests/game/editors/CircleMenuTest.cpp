// The editing ring: sizes by area, button places, taps and the move handle through the
// director's touch input, and its sounds through the recording audio backend.
#include "game/editors/CircleMenu.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/PushButton.h"
#include "tests/game/app/RecordingAudio.h"
#include "tests/support/EngineTest.h"

#include <vector>

namespace {

using lumicot::test::stepFrames;
using lumicot::test::tap;

// Drives the editing ring as a player would: the fixture places it in a running scene, and taps
// and drags are aimed at the buttons' world positions. What comes back is read from two recorders,
// one for delegate calls and one for sounds. The size choice is a static function and is tested
// without a scene. The audio has to be installed before the ring is created and removed after the
// scene is released.
std::string contentRoot() { return std::string(LUMICOT_SOURCE_DIR) + "/content"; }

// Clicks and moves are kept apart so that a test can show the move handle reports steps and never
// a click. The index of a move is checked inside the callback, which covers each step of a drag.
struct Recorder : CircleMenuDelegate {
    std::vector<CircleMenuButtonIndex> clicks;
    std::vector<std::pair<engine::Vec2, engine::Vec2>> moves;
    void onCircleMenuClicked(CircleMenu*, CircleMenuButtonIndex index) override { clicks.push_back(index); }
    void onCircleMenuNeedMove(CircleMenu*, CircleMenuButtonIndex index, const engine::Vec2& from,
                              const engine::Vec2& to) override
    {
        EXPECT_EQ(index, CircleMenuButtonMove);
        moves.emplace_back(from, to);
    }
};

// The area alone decides, not the shape: 400 x 200 is 80000 and large, 300 x 150 is 45000 and
// medium, 200 x 150 is 30000 and small. The cases one unit wide pin the limits, with 41772 the
// last small area and 74892 the last medium one.
TEST(CircleMenuSizeTest, TheRingFollowsTheAreaOfTheDecoration)
{
    struct Case { engine::Size size; CircleMenuSize expected; };
    const std::vector<Case> cases = {
        {{400, 200}, CircleMenuSizeLarge},  {{300, 150}, CircleMenuSizeMedium}, {{200, 150}, CircleMenuSizeSmall},
        {{74892, 1}, CircleMenuSizeMedium}, {{74893, 1}, CircleMenuSizeLarge},  {{41772, 1}, CircleMenuSizeSmall},
        {{41773, 1}, CircleMenuSizeMedium}, {{0, 0}, CircleMenuSizeSmall},
        {{74892.5f, 1}, CircleMenuSizeMedium}, // the area is truncated before the comparison
        {{41772.5f, 1}, CircleMenuSizeSmall},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CircleMenu::decideCircleMenuSize(c.size), c.expected) << c.size.width << " x " << c.size.height;
    }
}

class CircleMenuTest : public lumicot::test::EngineTest, protected RecordingAudio {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        installAudio({"FX_delete_st.mp3", "FX_click_st.mp3"}, {contentRoot()});
        scene_ = engine::Scene::create();
        menu_ = CircleMenu::create();
        menu_->setPosition(568, 320);
        menu_->setDelegate(&delegate_);
        // The scene keeps the ring alive from here on; menu_ is a plain pointer and is valid only
        // as long as the scene holds its child.
        scene_->addChild(menu_);
        engine::Director::getInstance()->runWithScene(scene_.get());
        stepFrames(1);
    }
    void TearDown() override
    {
        // Releases the test's hold on the scene first, then the engine, and the audio last, the
        // reverse of the order in SetUp.
        scene_.reset();
        EngineTest::TearDown();
        uninstallAudio();
    }
    engine::Vec2 buttonCentre(CircleMenuButtonIndex index) const
    {
        // Touches need world coordinates, while a button's own position is relative to the ring.
        // For the medium ring, 316 wide and centred on (568, 320), delete sits at (0, 158) locally
        // and at (410, 320) in the world.
        return menu_->getButton(index)->getWorldPosition();
    }

    Recorder delegate_;
    engine::RefPtr<engine::Scene> scene_;
    CircleMenu* menu_ = nullptr;
};

TEST_F(CircleMenuTest, ButtonsSitAtTheEndsOfACrossForEverySize)
{
    EXPECT_EQ(menu_->getMenuSize(), CircleMenuSizeMedium); // built small, then set to medium
    EXPECT_EQ(menu_->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(menu_->isTouchEnabled());
    // Medium comes last, so with the medium start each call is a real change of size, and every
    // layout is reached from a different one.
    for (CircleMenuSize size : {CircleMenuSizeSmall, CircleMenuSizeLarge, CircleMenuSizeMedium}) {
        SCOPED_TRACE(int(size));
        menu_->setMenuSize(size);
        const engine::Size ring = CircleMenu::ringSize(size);
        EXPECT_EQ(menu_->getContentSize(), ring);
        EXPECT_EQ(menu_->getButton(CircleMenuButtonDelete)->getPosition(), engine::Vec2(0, ring.height / 2));
        EXPECT_EQ(menu_->getButton(CircleMenuButtonConfirm)->getPosition(), engine::Vec2(ring.width, ring.height / 2));
        EXPECT_EQ(menu_->getButton(CircleMenuButtonRotate)->getPosition(), engine::Vec2(ring.width / 2, ring.height));
        EXPECT_EQ(menu_->getButton(CircleMenuButtonMove)->getPosition(), engine::Vec2(ring.width / 2, 0));
        EXPECT_EQ(buttonCentre(CircleMenuButtonDelete), engine::Vec2(568 - ring.width / 2, 320));
    }
    EXPECT_EQ(engine::Size(236, 236), CircleMenu::ringSize(CircleMenuSizeSmall));
    EXPECT_EQ(engine::Size(316, 316), CircleMenu::ringSize(CircleMenuSizeMedium));
    EXPECT_EQ(engine::Size(434, 434), CircleMenu::ringSize(CircleMenuSizeLarge));
}

TEST_F(CircleMenuTest, TapsReportTheirButtonAndTheDisabledRotateStillReports)
{
    tap(buttonCentre(CircleMenuButtonDelete));
    tap(buttonCentre(CircleMenuButtonConfirm));
    tap(buttonCentre(CircleMenuButtonRotate));
    menu_->setMenuButtonStatus(CircleMenuButtonRotate, false);
    EXPECT_FALSE(menu_->isMenuButtonEnabled(CircleMenuButtonRotate));
    tap(buttonCentre(CircleMenuButtonRotate)); // only the look changed: the editor decides
    tap(buttonCentre(CircleMenuButtonMove));   // the handle is not a click
    tap({568, 320});                           // the ring itself takes nothing
    // Six taps give four clicks. Comparing the whole list also fixes their order and shows that
    // the handle and the ring's middle added nothing.
    EXPECT_EQ(delegate_.clicks, (std::vector<CircleMenuButtonIndex>{CircleMenuButtonDelete, CircleMenuButtonConfirm,
                                                                     CircleMenuButtonRotate, CircleMenuButtonRotate}));
    menu_->setMenuButtonStatus(CircleMenuButtonConfirm, false); // not a button with two looks
    EXPECT_TRUE(menu_->isMenuButtonEnabled(CircleMenuButtonConfirm));
    menu_->setMenuButtonStatus(CircleMenuButtonRotate, true);
    EXPECT_TRUE(menu_->isMenuButtonEnabled(CircleMenuButtonRotate));
}

TEST_F(CircleMenuTest, TheMoveHandleReportsEveryStepFromTheLastPoint)
{
    const engine::Vec2 start = buttonCentre(CircleMenuButtonMove);
    // The drag is split into 3 steps, and each must start where the previous one ended. The
    // differences then add up to the whole (60, 30), so an editor that adds them up keeps pace
    // with the finger.
    lumicot::test::drag(start, start + engine::Vec2(60, 30), 3);
    ASSERT_GE(delegate_.moves.size(), 3u);
    EXPECT_EQ(delegate_.moves.front().first, start);
    engine::Vec2 total;
    for (size_t i = 0; i < delegate_.moves.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(delegate_.moves[i].first, delegate_.moves[i - 1].second);
        }
        total = total + (delegate_.moves[i].second - delegate_.moves[i].first);
    }
    // Summing float steps can leave a small rounding error, hence the tolerance.
    EXPECT_NEAR(total.x, 60, 1e-3);
    EXPECT_NEAR(total.y, 30, 1e-3);
    EXPECT_TRUE(delegate_.clicks.empty());
}

TEST_F(CircleMenuTest, TheDeleteButtonClicksAndTheHandleSilencesNothing)
{
    EXPECT_FALSE(PushButton::isSilent());
    tap(buttonCentre(CircleMenuButtonDelete));
    EXPECT_EQ(recorder_->countEffectsPlayed("FX_delete_st.mp3"), 1u);
    tap(buttonCentre(CircleMenuButtonMove));
    // Counted after a first tap on the handle, so the comparison shows that another tap adds no
    // audio record of any kind.
    const size_t before = recorder_->records().size();
    tap(buttonCentre(CircleMenuButtonMove));
    EXPECT_EQ(recorder_->records().size(), before);
    // A button built after the ring still clicks.
    PushButton* other = PushButton::create();
    other->setContentSize({40, 40});
    other->setTouchEnabled(true);
    other->setPosition(60, 60);
    scene_->addChild(other);
    tap({60, 60});
    // This button has no sound of its own set, so it plays the default one; a silence switched on
    // by the ring for all buttons would leave the count at 0.
    EXPECT_EQ(recorder_->countEffectsPlayed(PushButton::kDefaultRingBell), 1u);
}

} // namespace
