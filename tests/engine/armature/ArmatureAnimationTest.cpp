// Movement playback: tweened poses, loop counts, blending, speed, movement and frame events.
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "tests/engine/formats/DocExample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace engine::armature;

// These tests play movements of a fixture armature and check the poses, the playhead and the order
// of events, without any scene nodes. The recorder stands in for the armature: it has no owner,
// notes each display change, and hands out the bone index plus one as a fake bone pointer. The
// fixture's callbacks subtract that one again and write every event as text into a shared log, so
// a test can compare a whole run at once. Time moves only when a test calls update, so results
// depend on the steps taken and not on a real clock. The fake pointers must never be dereferenced.
struct Recorder : AnimationTarget {
    Armature* animationOwner() override { return nullptr; }
    Bone* animatedBone(int boneIndex) override { return reinterpret_cast<Bone*>(static_cast<intptr_t>(boneIndex + 1)); }
    void setBoneDisplay(int boneIndex, int displayIndex) override { displays.emplace_back(boneIndex, displayIndex); }
    std::vector<std::pair<int, int>> displays;
};

class ArmatureAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = std::make_shared<ArmatureData>(parseArmatureExport(
            testing_files::readFile(std::string(LUMICOT_FIXTURES_DIR) + "/ui/demo.ExportJson")));
        animation = ArmatureAnimation::create(data, &target);
        animation->setMovementEventCallFunc([this](Armature*, MovementEventType type, const std::string& id) {
            // The event type's numeric value is the index here, so the names must stay in the
            // enum's order.
            static const char* names[] = {"start", "complete", "loopComplete"};
            log.push_back(std::string(names[static_cast<int>(type)]) + ":" + id);
        });
        animation->setFrameEventCallFunc([this](Bone* bone, const std::string& event, int origin, int current) {
            log.push_back("frame:" + std::to_string(reinterpret_cast<intptr_t>(bone) - 1) + ":" + event + ":" +
                          std::to_string(origin) + ":" + std::to_string(current));
        });
        // The RefPtr member holds its own reference, so the animation outlives this emptying of
        // the pool.
        engine::AutoreleasePool::getInstance().clear();
    }
    // The fixture runs at 10 frames per second: one step of 0.1 s is one frame.
    void step(int frames, float seconds = 0.1f)
    {
        for (int i = 0; i < frames; ++i) animation->update(seconds);
    }
    // Bone 2 is the arm, the bone whose movement the tests measure.
    float armRotation() const { return animation->getPoses()[2].rotation; }

    std::shared_ptr<ArmatureData> data;
    // Declared before the animation that points to it, so it is destroyed after the animation.
    Recorder target;
    engine::RefPtr<ArmatureAnimation> animation;
    std::vector<std::string> log;
};

TEST_F(ArmatureAnimationTest, LoopedMovementTweensAndReportsEachCycle)
{
    ASSERT_TRUE(animation->play("idle"));
    step(5);
    EXPECT_NEAR(armRotation(), 45, 1e-3); // halfway between 0° and 90°
    EXPECT_EQ(animation->getCurrentFrameIndex(), 5);
    // Frame 10 closes the first cycle and the next five steps reach frame 5 of the second, so the
    // arm is at 45° again and blink is reported once more.
    step(5);
    step(5);
    EXPECT_NEAR(armRotation(), 45, 1e-3);
    EXPECT_TRUE(animation->isPlaying());
    EXPECT_EQ(log, (std::vector<std::string>{"start:idle", "frame:1:blink:5:5", "loopComplete:idle",
                                             "frame:1:blink:5:5"}));
}

TEST_F(ArmatureAnimationTest, OnceCompletesAndHoldsItsLastPose)
{
    // A blend of 0 starts the movement at once, and loop 0 plays it a single time.
    ASSERT_TRUE(animation->play("wave", 0, 0));
    step(3);
    EXPECT_NEAR(animation->getPoses()[2].x, 20 + 15, 1e-3); // rest x 20 plus half of the 30 offset
    // Eight frames in all on a movement of six: the playhead stops at the end, and the offset
    // stays at its full 30.
    step(5);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_TRUE(animation->isComplete());
    EXPECT_NEAR(animation->getPoses()[2].x, 50, 1e-3);
    // The event on the last frame comes before the completion it coincides with.
    EXPECT_EQ(log, (std::vector<std::string>{"start:wave", "frame:1:swap:3:3", "frame:2:end:6:6", "complete:wave"}));
    // Display 1 of the head from frame 3, after display 0 at frame 0.
    EXPECT_EQ(target.displays, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}}));
}

TEST_F(ArmatureAnimationTest, LoopCountsTable)
{
    // Loop 0 plays once, 1 repeats without end, a larger number is the total count of cycles, and
    // -1 leaves the choice to the movement's data. With 2, the first cycle ends in loopComplete
    // and the second in complete; the third stepped cycle adds nothing.
    struct Case { int loop; int cycles; std::vector<std::string> events; bool playing; };
    const std::vector<Case> cases = {
        {0, 3, {"start:idle", "complete:idle"}, false},
        {1, 3, {"start:idle", "loopComplete:idle", "loopComplete:idle", "loopComplete:idle"}, true},
        {2, 3, {"start:idle", "loopComplete:idle", "complete:idle"}, false},
        {9999, 3, {"start:idle", "loopComplete:idle", "loopComplete:idle", "loopComplete:idle"}, true},
        {-1, 2, {"start:idle", "loopComplete:idle", "loopComplete:idle"}, true}, // the movement loops
    };
    for (const Case& c : cases) {
        // Cleared before the play call so that the start event of this case is kept.
        log.clear();
        // Without this, the blink event of idle would appear in each cycle and break the
        // comparison.
        animation->setFrameEventCallFunc(nullptr);
        animation->playWithIndex(0, 0, c.loop);
        step(10 * c.cycles);
        EXPECT_EQ(log, c.events) << "loop " << c.loop;
        EXPECT_EQ(animation->isPlaying(), c.playing) << "loop " << c.loop;
    }
}

TEST_F(ArmatureAnimationTest, LongStepReportsTheFrameReachedAndSpeedScales)
{
    animation->play("wave", 0, 0);
    animation->update(0.45f); // to frame 4.5: the swap at frame 3 is reported late
    EXPECT_EQ(log[1], "frame:1:swap:3:4");
    log.clear();
    animation->play("idle", 0, 1);
    // Set after play, so the scale has to act on a movement that is already running: two steps at
    // double speed give 4 frames, and 4/10 of 90° is 36°.
    animation->setSpeedScale(2);
    step(2);
    EXPECT_NEAR(armRotation(), 36, 1e-3); // four frames of ten
    EXPECT_FLOAT_EQ(animation->getSpeedScale(), 2);
}

TEST_F(ArmatureAnimationTest, BlendMovesFromThePreviousPose)
{
    animation->play("idle", 0, 1);
    step(5); // arm at 45°
    animation->play("wave"); // the movement's own blend: 2 frames towards its frame 0 (0°)
    step(1);
    // One of two blend frames is done, so the arm is halfway from 45° to 0°.
    EXPECT_NEAR(armRotation(), 22.5f, 1e-3);
    step(1);
    EXPECT_NEAR(armRotation(), 0, 1e-3);
    EXPECT_EQ(animation->getCurrentMovementID(), "wave");
}

TEST_F(ArmatureAnimationTest, UnknownMovementsAndStopAndReentrantCallbacks)
{
    EXPECT_FALSE(animation->play("missing"));
    EXPECT_FALSE(animation->playWithIndex(7));
    EXPECT_FALSE(animation->isPlaying());

    animation->play("idle", 0, 1);
    step(2);
    // Stopping freezes the pose where it is and does not return the arm to rest.
    animation->stop();
    float held = armRotation();
    step(3);
    EXPECT_EQ(armRotation(), held);
    EXPECT_FALSE(animation->isPlaying());

    // A complete handler that plays the next movement: the new movement starts cleanly.
    log.clear();
    // The handler calls play from inside update. Idle is looped without end and so sends no
    // COMPLETE, which keeps the handler from restarting it.
    animation->setMovementEventCallFunc([this](Armature*, MovementEventType type, const std::string& id) {
        log.push_back(id);
        if (type == MovementEventType::COMPLETE) animation->play("idle", 0, 1);
    });
    animation->setFrameEventCallFunc(nullptr);
    animation->play("wave", 0, 0);
    // Wave completes on the sixth step and the handler starts idle there; the seventh step must
    // not end the new movement or log anything more.
    step(7);
    EXPECT_EQ(animation->getCurrentMovementID(), "idle");
    EXPECT_TRUE(animation->isPlaying());
    EXPECT_EQ(log, (std::vector<std::string>{"wave", "wave", "idle"}));
}

TEST_F(ArmatureAnimationTest, BrokenClockNeverMakesThePlayheadNonFinite)
{
    // The largest float overflows once multiplied by the frame rate, while 1e30 stays finite but
    // would span a huge number of cycles.
    const float steps[] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::infinity(), -1.0f, std::numeric_limits<float>::max(), 1e30f};
    for (bool forever : {true, false}) {
        ASSERT_TRUE(animation->play("idle", 0, forever ? 1 : 3));
        step(3);
        // The movement is not restarted between steps, so a playhead spoiled by one value would
        // also show in the checks after the next.
        for (float dt : steps) {
            log.clear();
            animation->update(dt);
            // A few cycles of events at most, never an endless run of loop completions.
            EXPECT_LE(log.size(), 12u) << dt;
            EXPECT_GE(animation->getCurrentFrameIndex(), 0) << dt;
            EXPECT_LE(animation->getCurrentFrameIndex(), 10) << dt;
            for (const BoneTransform& pose : animation->getPoses())
                EXPECT_TRUE(std::isfinite(pose.x) && std::isfinite(pose.rotation) && std::isfinite(pose.scaleX)) << dt;
        }
    }
    // A speed scale that is not finite stands the movement still instead.
    ASSERT_TRUE(animation->play("idle"));
    step(2);
    animation->setSpeedScale(std::numeric_limits<float>::infinity());
    EXPECT_EQ(animation->getSpeedScale(), 0);
    animation->setSpeedScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(animation->getSpeedScale(), 0);
    // With the scale at 0 these three steps add nothing, and the playhead stays on frame 2.
    step(3);
    EXPECT_EQ(animation->getCurrentFrameIndex(), 2);
}

} // namespace
