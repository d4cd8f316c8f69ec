// The task bubble (picture, taps, touch switch) and the reward over the avatar.
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/scenes/ActionBubble.h"
#include "game/scenes/ActionReward.h"
#include "tests/game/avatar/AvatarFixture.h"

namespace {

using lumicot::test::stepFrames;

// Exercises two skeleton animations: the bubble that offers a task and the reward shown over an
// avatar. The bubble is checked by its bone's display, by the log when its picture is missing, and
// by real taps in a running scene. The reward is attached to a character and stepped with fixed
// frame times, so its end can be reached by counting frames. Tests that need a stage share the
// scene() helper, while the others work on detached nodes.
class TaskAnimationTest : public AvatarFixture {
protected:
    engine::Scene* scene()
    {
        auto* director = engine::Director::getInstance();
        // A scene is started only when none is running. The one frame lets the director make it
        // current before it is returned.
        if (!director->getRunningScene()) {
            director->runWithScene(engine::Scene::create());
            stepFrames(1);
        }
        return director->getRunningScene();
    }
};

TEST_F(TaskAnimationTest, BubbleShowsItsPictureOrNothing)
{
    engine::RefPtr<ActionBubble> bubble = ActionBubble::create(2);
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->getTaskId(), 2);
    EXPECT_TRUE(bubble->isTouchEnabled());
    EXPECT_EQ(bubble->getAttachType(), ActionBubble::kOnFurniture);

    bubble->setBubble("task_water", false);
    engine::armature::Bone* show = bubble->getBone("taskShow");
    ASSERT_NE(show, nullptr);
    // Display index 0 together with a render node means the picture is really attached to the
    // bone. The failing case below is recognised by its null node.
    EXPECT_EQ(show->getCurrentDisplayIndex(), 0);
    EXPECT_NE(show->getDisplayRenderNode(), nullptr);
    EXPECT_TRUE(bubble->getAnimation()->isPlaying());
    EXPECT_EQ(logged.find("missing"), std::string::npos) << logged;

    // A missing picture: the bubble floats on without it, and says so once.
    for (int i = 0; i < 2; ++i) {
        engine::RefPtr<ActionBubble> other = ActionBubble::create(3);
        ASSERT_TRUE(other);
        other->setBubble("task_nosuchpicture", false);
        EXPECT_EQ(other->getBone("taskShow")->getDisplayRenderNode(), nullptr);
        EXPECT_TRUE(other->getAnimation()->isPlaying());
    }
    size_t first = logged.find("task_nosuchpicture.png");
    ASSERT_NE(first, std::string::npos) << logged;
    // Searching again from one character past the first match proves that two bubbles with the
    // same missing picture left a single mention in the log.
    EXPECT_EQ(logged.find("task_nosuchpicture.png", first + 1), std::string::npos) << "one line: " << logged;
}

TEST_F(TaskAnimationTest, BubbleTapsOnlyInsideAndWhileEnabled)
{
    engine::RefPtr<ActionBubble> bubble = ActionBubble::create(4);
    ASSERT_TRUE(bubble);
    bubble->setBubble("task_bath", false);
    bubble->setPosition({400, 300});
    scene()->addChild(bubble);
    stepFrames(1);
    int taps = 0;
    bubble->setTapCallback([&](ActionBubble* tapped) {
        EXPECT_EQ(tapped, bubble.get());
        ++taps;
    });
    // The bubble hangs directly in the scene, so its box, given in the parent's coordinates, is
    // used for tap points without conversion.
    const engine::Rect box = bubble->getBoundingBox();
    const engine::Vec2 inside(box.getMidX(), box.getMidY());
    lumicot::test::tap(inside);
    stepFrames(1);
    EXPECT_EQ(taps, 1);
    // 40 points beyond the top right corner on both axes, clear of the box.
    lumicot::test::tap({box.getMaxX() + 40, box.getMaxY() + 40});
    stepFrames(1);
    EXPECT_EQ(taps, 1) << "outside the bubble";
    bubble->setTouchEnabled(false);
    lumicot::test::tap(inside);
    stepFrames(1);
    EXPECT_EQ(taps, 1) << "touch switched off";
    // The tap callback refers to the local counter, so the bubble leaves the scene before the test
    // returns.
    bubble->removeFromParent();
}

TEST_F(TaskAnimationTest, RewardPlaysOverTheHeadUntilItCompletes)
{
    model(1, {}, 60);
    engine::RefPtr<Character> avatar = CharacterManager::getInstance()->getCharacterByID(60, "host");
    ASSERT_TRUE(avatar);
    scene()->addChild(avatar);
    stepFrames(1);

    engine::RefPtr<ActionReward> reward = ActionReward::create(1);
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->getTaskId(), 1);
    for (const char* bone : {"shine", "reward"}) {
        ASSERT_NE(reward->getBone(bone), nullptr) << bone;
        EXPECT_NE(reward->getBone(bone)->getDisplayRenderNode(), nullptr) << bone;
    }
    avatar->showReward(reward.get());
    EXPECT_EQ(reward->getParent(), avatar.get());
    EXPECT_EQ(avatar->getReward(), reward.get());
    // The reward's foot, at anchor y 0, sits at 1.2 times the avatar's front height: for a height
    // of 200 that would be y = 240.
    EXPECT_FLOAT_EQ(reward->getPositionY(), 1.2f * avatar->getFrontHeight());
    EXPECT_FLOAT_EQ(reward->getAnchorPoint().y, 0);
    EXPECT_TRUE(reward->isVisible());

    stepFrames(24, 1.0f / 24); // half of the movement
    EXPECT_EQ(avatar->getReward(), reward.get());
    // With 24 frames as half, the movement takes about 48. These 40 bring the total to 64, well
    // past the end, so the avatar must have dropped its reward and the reward must be hidden and
    // stopped.
    stepFrames(40, 1.0f / 24);
    EXPECT_EQ(avatar->getReward(), nullptr) << "forgotten once complete";
    EXPECT_FALSE(reward->isVisible());
    EXPECT_FALSE(reward->getAnimation()->isPlaying());

    reward->play(); // again from the start, shown by the next reward
    avatar->showReward(reward.get());
    EXPECT_TRUE(reward->isVisible());
    EXPECT_TRUE(reward->getAnimation()->isPlaying());
    // Null does not take a reward away: the one being shown stays.
    avatar->showReward(nullptr);
    EXPECT_EQ(avatar->getReward(), reward.get());
}

} // namespace
