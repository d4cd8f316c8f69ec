// Facing, motions, action sequences, frame events, the idle driver and the note bubble.
#include "engine/actions/Actions.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "game/app/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/avatar/Effect.h"
#include "game/avatar/FeedItem.h"
#include "tests/game/avatar/AvatarFixture.h"

namespace {

using lumicot::test::stepFrames;

// Behaviour needs a running scene, so avatar() registers a model, fetches a "host" avatar of it
// and adds it to the scene. The tests then move time on with stepFrames() and look at the motion,
// expression or position the avatar has reached.
class CharacterBehaviourTest : public AvatarFixture {
protected:
    engine::RefPtr<Character> avatar(int gender = 0)
    {
        // The gender is added to the user id, so the male avatar uses model 50 and the female one
        // 51, and neither test round picks up the other's model.
        model(gender, {}, 50 + gender);
        engine::Scene* running = scene();
        engine::RefPtr<Character> a = CharacterManager::getInstance()->getCharacterByID(50 + gender, "host");
        if (a) running->addChild(a);
        return a;
    }
    engine::Scene* scene()
    {
        auto* director = engine::Director::getInstance();
        // A scene that is already running is reused. A new one gets one frame before it is asked
        // for, so that the director has taken it up by the time it is returned.
        if (!director->getRunningScene()) {
            director->runWithScene(engine::Scene::create());
            stepFrames(1);
        }
        return director->getRunningScene();
    }
};

TEST_F(CharacterBehaviourTest, SetDirectionShowsOneViewAndMirrors)
{
    auto a = avatar();
    ASSERT_TRUE(a);
    struct Row {
        bool left, front, mirrored;
    };
    // The art is mirrored when left and front are equal: facing left in front view and right in
    // back view flip it, the other two don't.
    for (const Row& row : {Row{true, true, true}, Row{false, true, false}, Row{true, false, false},
                           Row{false, false, true}}) {
        a->setDirection(row.left, row.front);
        EXPECT_EQ(a->getFrontArmature()->isVisible(), row.front);
        EXPECT_EQ(a->getBackArmature()->isVisible(), !row.front);
        EXPECT_EQ(a->getVisibleArmature()->getScaleX() < 0, row.mirrored) << row.left << row.front;
        // both views keep the role scale, so a turn keeps the figure's size
        EXPECT_FLOAT_EQ(std::abs(a->getBackArmature()->getScaleX()), 0.32f);
        // The mirror lives in the sign of the X scale alone, so the Y scale is compared without
        // taking its absolute value. 0.32 is the scale of the "host" preset.
        EXPECT_FLOAT_EQ(a->getBackArmature()->getScaleY(), 0.32f);
        EXPECT_EQ(a->getMotionState(), "stand");
        EXPECT_TRUE(a->getVisibleArmature()->getAnimation()->isPlaying());
    }
}

TEST_F(CharacterBehaviourTest, AutoSetDirectionFacesTheTarget)
{
    auto a = avatar();
    ASSERT_TRUE(a);
    a->setPosition({500, 300});
    struct Row {
        engine::Vec2 target;
        bool front, mirrored, left;
    };
    // up: back view; right: mirrored front view (a walk to the lower right)
    for (const Row& row : {Row{{600, 400}, false, false, true}, Row{{400, 400}, false, true, false},
                           Row{{600, 200}, true, true, true}, Row{{400, 200}, true, false, false}}) {
        // From (500, 300), a target with a greater x sets isLeft and one with a smaller y sets
        // isFront. So (600, 200) gives front, left and mirrored, by the same rule as in
        // setDirection.
        a->autoSetDirection(row.target);
        EXPECT_EQ(a->isFront(), row.front) << row.target.x << "," << row.target.y;
        EXPECT_EQ(a->getVisibleArmature()->getScaleX() < 0, row.mirrored) << row.target.x << "," << row.target.y;
        EXPECT_EQ(a->isLeft(), row.left);
    }
}

TEST_F(CharacterBehaviourTest, UnknownMotionChangesNothing)
{
    auto a = avatar();
    ASSERT_TRUE(a);
    // Starting from "walk" instead of the initial "stand" shows that a refused motion leaves the
    // current one running and doesn't fall back to "stand".
    EXPECT_TRUE(a->setMotionState("walk"));
    EXPECT_FALSE(a->setMotionState("moonwalk"));
    EXPECT_EQ(a->getMotionState(), "walk");
    EXPECT_EQ(a->getFrontArmature()->getAnimation()->getCurrentMovementID(), "walk");
}

TEST_F(CharacterBehaviourTest, ActionSequences)
{
    auto a = avatar();
    ASSERT_TRUE(a);
    a->setMotionState("walk");
    a->startAction({engine::MoveTo::create(0.5f, {100, 100})}, true);
    // Ten steps of 0.1 make one second, twice the length of the move, so the sequence is over and
    // the walk must have given way to "stand".
    stepFrames(10, 0.1f);
    EXPECT_EQ(a->getPosition(), engine::Vec2(100, 100));
    EXPECT_EQ(a->getMotionState(), "stand");
    EXPECT_FALSE(a->isActionRunning());

    // a second sequence stops the first
    int firstEnded = 0;
    a->startAction({engine::MoveTo::create(1.0f, {0, 0}), engine::CallFunc::create([&] { ++firstEnded; })}, false);
    // After 0.2 of its 1.0 seconds the first move is cut off. The 20 steps that follow would be
    // enough to finish it, so a counter still at 0 shows that it was really stopped.
    stepFrames(2, 0.1f);
    a->startAction({engine::MoveTo::create(0.2f, {50, 50})}, true);
    stepFrames(20, 0.1f);
    EXPECT_EQ(firstEnded, 0);
    EXPECT_EQ(a->getPosition(), engine::Vec2(50, 50));

    // a step that stops its own sequence: nothing after it runs
    int after = 0;
    a->startAction({engine::CallFunc::create([&] { a->stopMoveAction(true); }),
                    engine::CallFunc::create([&] { ++after; })},
                   false);
    stepFrames(3, 0.1f);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(a->getMotionState(), "stand");
}

TEST_F(CharacterBehaviourTest, KeyedEventsOnTheRealArmatures)
{
    auto a = avatar();
    ASSERT_TRUE(a);
    // The expression is set to "cry" first, so the "laugh" found later must come from an event
    // keyed in the motion.
    a->changeExpression("cry");
    a->setMotionState("laugh");
    stepFrames(8, 1.0f / 24);
    EXPECT_EQ(a->getExpression(), "laugh");
    // a "takeOff" in the bath leaves only the hair
    a->setMotionState("jumpwash");
    stepFrames(8, 1.0f / 24);
    EXPECT_TRUE(a->isTakeOff());
    // The value -1 means that the bone shows no display, and 0 or more is the index of the one
    // shown.
    EXPECT_EQ(shownDisplay(a, "chest"), -1);
    EXPECT_GE(shownDisplay(a, "hair_0"), 0);
    a->restoreFromTempDress();
    EXPECT_GE(shownDisplay(a, "chest"), 0);
    // the hop plays once and chains back to "stand"
    a->setMotionState("jianjiande");
    // Sixty frames at 24 a second are 2.5 seconds, enough for the hop to end and for the motion it
    // chains to.
    stepFrames(60, 1.0f / 24);
    EXPECT_EQ(a->getMotionState(), "stand");
    EXPECT_EQ(a->getExpression(), "normal");
}

TEST_F(CharacterBehaviourTest, IdleDriverRollsEveryEightSeconds)
{
    auto a = avatar(0);
    ASSERT_TRUE(a);
    // The seed is fixed before the first roll, so the run of picks is the same each time.
    CharacterAI::setRandomSeed(7);
    int walks = 0;
    CharacterAI* ai = CharacterAI::getInstance();
    ai->setWalkStart([&] { ++walks; });
    ai->addCharacter(a);
    EXPECT_TRUE(ai->isAIRunning());
    EXPECT_EQ(ai->getActionList().size(), 13u);
    a->setMotionState("cry");
    // 79 steps of 0.1 are 7.9 seconds, just short of the first roll, so the motion set by hand
    // must still be there.
    stepFrames(79, 0.1f);
    EXPECT_EQ(a->getMotionState(), "cry");
    int rolls = 0;
    // Each pass lasts 8 seconds, one roll. Picking the walk stops the driver and ends the loop;
    // the cap of 40 keeps a driver that never picks it from hanging the test.
    while (ai->isAIRunning() && rolls < 40) {
        const std::string before = a->getMotionState();
        stepFrames(80, 0.1f);
        ++rolls;
    }
    EXPECT_TRUE(!ai->isAIRunning());
    EXPECT_EQ(walks, 1);
    EXPECT_EQ(a->getMotionState(), "stand");
    // Ten more seconds cover a whole interval, so a stopped driver that still rolled would be
    // noticed here.
    stepFrames(100, 0.1f);
    EXPECT_EQ(walks, 1);
    // an avatar's destruction leaves the driver with none
    ai->startAction();
    a->removeFromParent();
    a = nullptr;
    // The scene, the local pointer and the autorelease pool can each hold a reference. All three
    // must let go before the avatar is destroyed and the driver can forget it.
    engine::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(ai->getCharacter(), nullptr);
    stepFrames(100, 0.1f);
}

TEST_F(CharacterBehaviourTest, IdleStandSoundsByGender)
{
    // "stand" is entry 11: a male avatar says "real_1.mp3" there, a female one nothing
    AudioEngine::getInstance()->setEnabled(true);
    for (int gender : {0, 1}) {
        // The plain pointer is taken before ownership moves to the player, and it is good until
        // the next setBackend(). A new recorder each round also starts with no records from the
        // other gender.
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        engine::RecordingAudioBackend* recorder = backend.get();
        engine::AudioPlayer::getInstance()->setBackend(std::move(backend));
        auto a = avatar(gender);
        ASSERT_TRUE(a);
        CharacterAI* ai = CharacterAI::getInstance();
        ai->addCharacter(a);
        EXPECT_EQ(ai->getSoundList()[11], gender == 0 ? "real_1.mp3" : "");
        // find a seed whose first pick is "stand"
        uint32_t seed = 0;
        // The probe draws from 0 to 12, one index for each of the 13 actions. It foretells the
        // pick only while the driver's first draw uses the same generator and distribution, so a
        // change there must be repeated here.
        for (;; ++seed) {
            std::mt19937 probe(seed);
            if (std::uniform_int_distribution<std::size_t>(0, 12)(probe) == 11) break;
        }
        CharacterAI::setRandomSeed(seed);
        // Calling the roll directly avoids the wait for the timer, which would need 8 seconds of
        // frames.
        ai->randomAction(0);
        EXPECT_EQ(a->getMotionState(), "stand");
        std::vector<std::string> played;
        for (const auto& record : recorder->records()) {
            if (record.call == engine::RecordingAudioBackend::Call::PlayEffect) played.push_back(record.path);
        }
        if (gender == 0) {
            ASSERT_EQ(played.size(), 1u);
            EXPECT_NE(played[0].find("real_1.mp3"), std::string::npos);
        } else {
            EXPECT_TRUE(played.empty());
        }
        ai->removeCharacter();
    }
    engine::AudioPlayer::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
}

TEST_F(CharacterBehaviourTest, NoteBubble)
{
    auto a = avatar(1);
    ASSERT_TRUE(a);
    // A note without its separators can't be split into expression, pose and text, so no bubble
    // appears.
    a->getModel()->setKessaFeed("nope");
    a->showKessaBubble();
    EXPECT_EQ(a->getKessaBubble(), nullptr);
    a->getModel()->setKessaFeed("surprise#pose_suprise#a long note that rolls past the bubble's text area #1");
    a->showKessaBubble();
    ASSERT_NE(a->getKessaBubble(), nullptr);
    EXPECT_GT(a->getKessaBubble()->getPositionY(), a->getFrontHeight());
    // The note names its pose as "pose_suprise", and the avatar ends up in the motion without the
    // "pose_" prefix.
    EXPECT_EQ(a->getMotionState(), "suprise");
    EXPECT_EQ(a->getExpression(), "surprise");
    ASSERT_NE(a->getKessaLabel(), nullptr);
    // the label shows the text part only, "#" included
    EXPECT_EQ(a->getKessaLabel()->getString(), "a long note that rolls past the bubble's text area #1");
    if (a->getKessaLabel()) {
        const float x0 = a->getKessaLabel()->getPositionX();
        stepFrames(5, 0.1f);
        // The text rolls left at about 30 points a second: 5 steps of 0.1 give 15. The tolerance
        // allows for roughly one step more or less.
        EXPECT_NEAR(a->getKessaLabel()->getPositionX(), x0 - 15, 3.5f);
    }
    // Sixteen more seconds let the text roll out; the bubble then removes itself and the motion
    // and expression go back to their resting values.
    stepFrames(160, 0.1f);
    EXPECT_EQ(a->getKessaBubble(), nullptr);
    EXPECT_EQ(a->getMotionState(), "stand");
    EXPECT_EQ(a->getExpression(), "normal");
}

TEST_F(CharacterBehaviourTest, FeedText)
{
    engine::RefPtr<FeedItem> item = FeedItem::create();
    EXPECT_TRUE(item->decodeFeed("laugh#pose_laugh#a#b"));
    EXPECT_EQ(item->expression, "laugh");
    EXPECT_EQ(item->pose, "pose_laugh");
    EXPECT_EQ(item->text, "a#b");
    EXPECT_EQ(item->encodeFeed(), "laugh#pose_laugh#a#b");
    // Two fields are too few. Decoding fails before it changes anything, so the values of the
    // earlier note remain.
    EXPECT_FALSE(item->decodeFeed("smile#x"));
    EXPECT_EQ(item->expression, "laugh");
}

TEST_F(CharacterBehaviourTest, MarkersPlayOnceAndComplete)
{
    for (const char* name : {"PointClick", "MarkClick"}) {
        engine::RefPtr<Effect> effect = Effect::create(name, {100, 100}, true);
        ASSERT_TRUE(effect) << name;
        bool completed = false;
        // The callback writes to a local of this loop pass, so the effect has to leave the scene
        // before the pass ends.
        effect->getAnimation()->setMovementEventCallFunc(
            [&](engine::armature::Armature*, engine::armature::MovementEventType kind, const std::string&) {
                if (kind == engine::armature::MovementEventType::COMPLETE) completed = true;
            });
        scene()->addChild(effect);
        stepFrames(30, 1.0f / 24);
        EXPECT_TRUE(completed) << name;
        effect->removeFromParent();
    }
    EXPECT_EQ(Effect::create("Nothing", {0, 0}, true), nullptr);
}

TEST_F(CharacterBehaviourTest, AMarkerIsTappedInsideItsBox)
{
    engine::RefPtr<Effect> effect = Effect::create("MarkClick", {300, 300}, false);
    ASSERT_TRUE(effect);
    scene()->addChild(effect);
    stepFrames(1);
    int taps = 0;
    effect->addTouchEventListener([&](Effect*) { ++taps; });
    lumicot::test::tap({300, 300});
    stepFrames(1);
    EXPECT_EQ(taps, 1);
    // This point lies 300 to the right of the marker and 200 below it, well outside its box, so
    // the count must stay at 1.
    lumicot::test::tap({600, 100});
    stepFrames(1);
    EXPECT_EQ(taps, 1);
    effect->removeFromParent();
}

} // namespace
