// Timers, per-frame updates and the run-on-main-thread queue.
#include "engine/actions/IntervalActions.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "tests/support/EngineTest.h"
#include "tests/support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace engine;
using lumicot::test::stepFrames;

// Carries no behaviour: timers need an object to be registered under, and its address is what
// tells one owner from another.
struct Target : Ref {};

class SchedulerTest : public lumicot::test::EngineTest {
protected:
    Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
    // The scheduler belongs to the director, not to this fixture, and the timers' callbacks refer
    // to test locals. Timers of both targets are removed while the targets still exist, before the
    // base class tears down.
    void TearDown() override
    {
        scheduler()->unscheduleAllForTarget(&app);
        scheduler()->unscheduleAllForTarget(&other);
        EngineTest::TearDown();
    }
    Target app, other;
};

struct TimerCase {
    const char* name;
    float interval;
    // Counts the runs after the first, so 3 means four runs in total and 0 means a one-shot.
    unsigned int repeat;
    float delay;
    int frames;       // of 0.1 s each
    int expectedRuns;
};

TEST_F(SchedulerTest, TimersRunByIntervalRepeatAndDelay)
{
    // Thirty frames of 0.1 s make 3 s, room for ten intervals of 0.3 s. With a delay, the first
    // run comes when the delay ends: a 1 s delay and a 0.5 s interval give runs at 1.0, 1.5 and
    // 2.0 s, three within 20 frames.
    const TimerCase cases[] = {
        {"one-shot after 0.5 s, not yet", 0, 0, 0.5f, 4, 0},
        {"one-shot after 0.5 s", 0, 0, 0.5f, 5, 1},
        {"one-shot stays one", 0, 0, 0.5f, 30, 1},
        {"one-shot without delay runs at the next update", 0, 0, 0, 1, 1},
        {"every 0.3 s, three more times", 0.3f, 3, 0, 30, 4},
        {"every 0.3 s for ever", 0.3f, Scheduler::REPEAT_FOREVER, 0, 30, 10},
        {"delay 1 s then every 0.5 s", 0.5f, Scheduler::REPEAT_FOREVER, 1.0f, 20, 3},
        {"interval 0 runs every frame", 0, Scheduler::REPEAT_FOREVER, 0, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        scheduler()->schedule([&](float) { ++runs; }, &app, c.interval, c.repeat, c.delay, false, "timer");
        // The small surplus keeps rounding from leaving a sum just short of its boundary: three
        // steps make 0.30003, not something under 0.3. Over 30 frames it adds 0.0003 s, too little
        // for an extra run.
        for (int i = 0; i < c.frames; ++i) scheduler()->update(0.1f + 1e-5f);
        EXPECT_EQ(runs, c.expectedRuns);
        // An endless timer would otherwise survive into the next row and write to a runs variable
        // that no longer exists.
        scheduler()->unschedule("timer", &app);
    }
}

TEST_F(SchedulerTest, ALongFrameCatchesUpOnMissedIntervals)
{
    int runs = 0;
    scheduler()->schedule([&](float) { ++runs; }, &app, 1.0f, false, "slow");
    // The timer runs at 1, 2 and 3 s within this single update, and the remaining 0.5 s is not
    // enough for a fourth run.
    scheduler()->update(3.5f);
    EXPECT_EQ(runs, 3);
}

TEST_F(SchedulerTest, SameKeyOnTwoTargetsIsTwoTimersAndUnschedulingOneKeepsTheOther)
{
    int appRuns = 0, otherRuns = 0;
    scheduler()->schedule([&](float) { ++appRuns; }, &app, 0.2f, false, "PageViewManagerScheduler");
    scheduler()->schedule([&](float) { ++otherRuns; }, &other, 0.2f, false, "PageViewManagerScheduler");
    scheduler()->update(0.21f);
    EXPECT_EQ(appRuns, 1);
    EXPECT_EQ(otherRuns, 1);

    // A timer is identified by key and target together, so the same key under the other target is
    // untouched.
    scheduler()->unschedule("PageViewManagerScheduler", &app);
    EXPECT_FALSE(scheduler()->isScheduled("PageViewManagerScheduler", &app));
    EXPECT_TRUE(scheduler()->isScheduled("PageViewManagerScheduler", &other));
    scheduler()->update(0.21f);
    EXPECT_EQ(appRuns, 1);
    EXPECT_EQ(otherRuns, 2);
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesTheTimer)
{
    int first = 0, second = 0;
    scheduler()->schedule([&](float) { ++first; }, &app, 0.1f, false, "key");
    // Key and target match an existing timer, so the new callback takes its place and the first
    // one never gets to run.
    scheduler()->schedule([&](float) { ++second; }, &app, 0.1f, false, "key");
    scheduler()->update(0.11f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(SchedulerTest, PausedTimersDoNotAdvance)
{
    int runs = 0;
    scheduler()->schedule([&](float) { ++runs; }, &app, 0, 0, 0.5f, true, "LAUNCH_DELAY_REQUEST");
    // Time that passes while paused does not count towards the delay. After resuming, the full 0.5
    // s is still to come: 0.4 s is too short, and another 0.1 s completes it.
    scheduler()->update(1.0f);
    EXPECT_EQ(runs, 0);
    scheduler()->resumeTarget(&app);
    scheduler()->update(0.4f);
    EXPECT_EQ(runs, 0);
    scheduler()->update(0.1f);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, ATimerMayUnscheduleItselfOrAnotherWhileRunning)
{
    int selfRuns = 0, otherRuns = 0;
    scheduler()->schedule([&](float) {
        ++selfRuns;
        // The callback is still running when its own timer goes, and it uses its captures again on
        // the next line, so the scheduler has to keep it alive until it returns.
        scheduler()->unschedule("self", &app);
        scheduler()->unschedule("victim", &other);
    }, &app, 0.1f, false, "self");
    scheduler()->schedule([&](float) { ++otherRuns; }, &other, 0.1f, false, "victim");
    // Both timers are due in this update. The first to be scheduled runs first and removes the
    // second, which must then be skipped although its time has come.
    scheduler()->update(0.11f);
    scheduler()->update(0.11f);
    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(otherRuns, 0);
}

TEST_F(SchedulerTest, OneShotScheduledDuringTheRenderPassRunsAtTheNextUpdate)
{
    // A save command in the render pass schedules its follow-up ("snapshotsave").
    struct CommandRenderer : lumicot::test::RecordingRenderer {
        std::function<void()> command;
        void beginFrame(const Color4B& c) override
        {
            RecordingRenderer::beginFrame(c);
            // The exchange empties the member as it hands the command over, so the command goes
            // into one frame and not into later ones.
            if (command) addCommand(std::exchange(command, nullptr));
        }
    } renderer;
    std::vector<std::string> order;
    renderer.command = [&] {
        order.push_back("saved");
        scheduler()->schedule([&](float) { order.push_back("callback"); }, &app, 0, 0, 0, false, "snapshotsave");
    };
    Director::getInstance()->setRenderer(&renderer);
    stepFrames(1);
    // The frame's update is already over when the render pass runs the command, so a timer
    // scheduled there has to wait for the second frame.
    EXPECT_EQ(order, (std::vector<std::string>{"saved"}));
    stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"saved", "callback"}));
    Director::getInstance()->setRenderer(nullptr);
}

TEST_F(SchedulerTest, OneShotScheduledInsideAnUpdateWaitsForTheNextOne)
{
    int runs = 0;
    scheduler()->schedule([&](float) {
        // Adds a timer while the scheduler is still going through its timers. With zero delay it
        // would be due at once, so the new entry must be kept out of the current pass.
        scheduler()->schedule([&](float) { ++runs; }, &other, 0, 0, 0, false, "next");
    }, &app, 0, 0, 0, false, "first");
    scheduler()->update(0.016f);
    EXPECT_EQ(runs, 0);
    scheduler()->update(0.016f);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityWithTheFrameTime)
{
    std::vector<std::string> order;
    float seen = 0;
    scheduler()->scheduleUpdate(&app, 5, false, [&](float dt) { order.push_back("late"); seen = dt; });
    scheduler()->scheduleUpdate(&other, -5, false, [&](float) { order.push_back("early"); });
    scheduler()->update(1.5f);
    // Lower numbers run first: -5 comes before 5, although 5 was registered earlier.
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
    EXPECT_FLOAT_EQ(seen, 1.5f); // a long tick is passed as measured
    scheduler()->unscheduleUpdate(&app);
    scheduler()->update(0.1f);
    // Two entries from the first update plus one "early" from the second, since the other target's
    // update is no longer scheduled.
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(SchedulerTest, NodeTimersRunOnlyWhileTheNodeIsInTheRunningScene)
{
    RefPtr<Scene> home = Scene::create(); // kept across the frames before it is run
    Node* node = Node::create();
    home->addChild(node);
    int ticks = 0, updates = 0;
    node->schedule([&](float) { ++ticks; }, 0.05f, "updateZOrder");
    struct Updating : Node {
        // Has no initial value, so it must be set before the first update reaches this node.
        int* count;
        void update(float) override { ++*count; }
    };
    auto* updating = new Updating();
    updating->count = &updates;
    updating->autorelease();
    updating->scheduleUpdate();
    home->addChild(updating);

    stepFrames(3, 0.1f); // not shown yet: the scene switch happens after this frame's update
    EXPECT_EQ(ticks, 0);
    Director::getInstance()->runWithScene(home.get());
    // This frame's update comes before the switch to the new scene, so the timers gain no time
    // from it.
    stepFrames(1, 0.1f);
    EXPECT_EQ(ticks, 0);
    stepFrames(2, 0.1f);
    EXPECT_EQ(ticks, 4); // two 0.05 s intervals per 0.1 s frame
    EXPECT_EQ(updates, 2);

    // Covered by a pushed scene: paused; uncovered: running again.
    Director::getInstance()->pushScene(Scene::create());
    // One frame lets the pushed scene take over. The tick count is read after that, so a tick from
    // the changeover frame does not matter.
    stepFrames(1, 0.1f);
    int before = ticks;
    stepFrames(3, 0.1f);
    EXPECT_EQ(ticks, before);
    Director::getInstance()->popScene();
    // The first frame brings the old scene back and the second gives its timers time to run.
    stepFrames(2, 0.1f);
    EXPECT_GT(ticks, before);

    // Removed with clean-up: gone for good.
    node->retain();
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("updateZOrder"));
    node->release();
}

TEST_F(SchedulerTest, UnscheduleAllStopsTimersButNotTheActions)
{
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    Director::getInstance()->runWithScene(scene);
    stepFrames(1);
    node->runAction(MoveBy::create(0.1f, {10, 0}));
    int runs = 0;
    scheduler()->schedule([&](float) { ++runs; }, &app, 0, false, "t");
    // Clears timers of any target but must leave running actions alone, or the node would stop
    // short of x = 10.
    scheduler()->unscheduleAll();
    stepFrames(10);
    EXPECT_EQ(runs, 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
}

TEST_F(SchedulerTest, PerformFunctionInMainThreadRunsAtTheStartOfTheNextFrame)
{
    std::vector<std::string> order;
    scheduler()->performFunctionInMainThread([&] { order.push_back("main"); });
    std::atomic<bool> queued{false};
    std::thread worker([&] {
        scheduler()->performFunctionInMainThread([&] { order.push_back("worker"); });
        queued = true;
    });
    // Joining before the frame is stepped makes sure that the worker's function is queued, behind
    // the one queued first by the main thread.
    worker.join();
    ASSERT_TRUE(queued);
    EXPECT_TRUE(order.empty()); // never inside the call, also on the main thread

    scheduler()->schedule([&](float) { order.push_back("timer"); }, &app, 0, 0, 0, false, "t");
    stepFrames(1);
    // Queued functions run ahead of timers within a frame, so the zero-delay timer comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"main", "worker", "timer"}));
}

TEST_F(SchedulerTest, FunctionQueuedFromAQueuedFunctionWaitsAFrame)
{
    int runs = 0;
    scheduler()->performFunctionInMainThread([&] {
        // Queued while the queue is being worked off, so it belongs to the next frame. The inner
        // function therefore runs in the second step, not the first.
        scheduler()->performFunctionInMainThread([&] { ++runs; });
    });
    stepFrames(1);
    EXPECT_EQ(runs, 0);
    stepFrames(1);
    EXPECT_EQ(runs, 1);
}

} // namespace
