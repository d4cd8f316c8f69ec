// Scene stack operations, hook order, the fade, the notification node and the frame loop.
#include "HookRecorder.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/TransitionScene.h"
#include "engine/scheduler/Scheduler.h"
#include "tests/support/EngineTest.h"
#include "tests/support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace engine;
using enginetest::HookLog;
using enginetest::RecordingNode;
using enginetest::RecordingScene;
using lumicot::test::RecordingRenderer;
using lumicot::test::stepFrames;

// The hooks alone: a released scene is destroyed once the switch that dropped it returns.
HookLog hooksOnly(const HookLog& log)
{
    HookLog hooks;
    for (const auto& entry : log) {
        // Matches the substring, so the entry is dropped whichever node wrote it. The order of the
        // remaining entries is kept, which the exact list comparisons below depend on.
        if (entry.find(":destroyed") == std::string::npos) hooks.push_back(entry);
    }
    return hooks;
}

bool contains(const HookLog& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Fixture in which the recording scenes and nodes write to one shared log, so the relative order
// of hooks between two scenes can be compared as a single list.
class DirectorTest : public lumicot::test::EngineTest {
protected:
    // Looks the instance up on each call instead of keeping a pointer, since one test destroys the
    // director midway.
    Director* director() { return Director::getInstance(); }
    // The returned pointer is raw and keeps nothing alive. Once a scene has been dropped from the
    // stack, tests look at its log entries and no longer touch the pointer.
    RecordingScene* scene(const char* name) { return RecordingScene::create(&log, name); }
    HookLog log;
};

TEST_F(DirectorTest, FirstSceneIsShownAtTheNextFrameWithBothEnterHooks)
{
    RecordingScene* a = scene("A");
    director()->runWithScene(a);
    // The request is only stored here. Nothing runs and no hook fires until a frame performs the
    // switch.
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_TRUE(log.empty());

    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_EQ(log, (HookLog{"A:enter", "A:entered"}));
}

TEST_F(DirectorTest, PushAndPopLeaveAndReenterTheCoveredScene)
{
    RecordingScene* a = scene("A");
    director()->runWithScene(a);
    stepFrames(1);
    // Drops the hooks of the setup, so that the next comparison covers the push alone.
    log.clear();

    RecordingScene* b = scene("B");
    director()->pushScene(b);
    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(director()->getSceneCount(), 2u);
    // There is no A:cleanup here: a covered scene stays on the stack and must remain usable for
    // the later pop.
    EXPECT_EQ(log, (HookLog{"A:leaving", "A:exit", "B:enter", "B:entered"}));
    log.clear();

    director()->popScene();
    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    // The popped scene is cleaned up and released before the uncovered one is entered again.
    EXPECT_EQ(hooksOnly(log), (HookLog{"B:leaving", "B:exit", "B:cleanup", "A:enter", "A:entered"}));
    // Destruction is checked by presence and not by position, because hooksOnly has taken it out
    // of the ordered comparison.
    EXPECT_TRUE(contains(log, "B:destroyed"));
}

TEST_F(DirectorTest, ReplaceCleansUpAndReleasesTheOldScene)
{
    director()->runWithScene(scene("A"));
    stepFrames(1);
    log.clear();

    director()->replaceScene(scene("B"));
    stepFrames(1);
    // Unlike a push, a replace adds A:cleanup between the exit and B:enter, as A has no place on
    // the stack to come back to.
    EXPECT_EQ(hooksOnly(log), (HookLog{"A:leaving", "A:exit", "A:cleanup", "B:enter", "B:entered"}));
    EXPECT_TRUE(contains(log, "A:destroyed"));
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(DirectorTest, PopToRootThenReplaceInOneCallChainLeavesOnlyTheNewScene)
{
    director()->runWithScene(scene("Login"));
    stepFrames(1);
    director()->replaceScene(scene("Home"));
    stepFrames(1);
    // After the replace and this push the stack is Home, Closet, with Closet on screen and Home
    // covered.
    director()->pushScene(scene("Closet"));
    stepFrames(1);
    log.clear();

    RecordingScene* login = scene("NewLogin");
    // The pop leaves Home on the stack, and the replace then swaps Home for the new scene. No
    // frame runs in between, so the director has to settle both requests in one switch.
    director()->popToRootScene();
    director()->replaceScene(login);
    // The stack already shows the result before a frame has run. It changes with the call, while
    // the running scene follows at the next frame.
    EXPECT_EQ(director()->getSceneStack(), (std::vector<Scene*>{login}));
    stepFrames(1);

    EXPECT_EQ(director()->getRunningScene(), login);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    // The covered home scene never comes back on screen: it is only cleaned up.
    EXPECT_EQ(hooksOnly(log), (HookLog{"Closet:leaving", "Closet:exit", "Closet:cleanup", "Home:cleanup",
                                       "NewLogin:enter", "NewLogin:entered"}));
    EXPECT_TRUE(contains(log, "Closet:destroyed"));
    EXPECT_TRUE(contains(log, "Home:destroyed"));
}

TEST_F(DirectorTest, PopToRootThenPushShowsThePushedSceneOverTheRoot)
{
    RecordingScene* root = scene("Root");
    director()->runWithScene(root);
    // All three scenes are stacked before the first frame, so Root is already covered when the
    // first switch happens.
    director()->pushScene(scene("B"));
    director()->pushScene(scene("C"));
    stepFrames(1);
    log.clear();

    RecordingScene* d = scene("D");
    director()->popToRootScene();
    // The pop cuts the stack from Root, B, C to Root, and the push makes it Root, D. Root is on
    // top only between the two calls, never when a frame runs.
    director()->pushScene(d);
    stepFrames(1);
    EXPECT_EQ(director()->getSceneStack(), (std::vector<Scene*>{root, d}));
    EXPECT_EQ(director()->getRunningScene(), d);
    // Root was covered before and stays covered: it gets no hook at all.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Root:enter"), 0);
}

TEST_F(DirectorTest, PoppingTheRootSceneIsRefused)
{
    RecordingScene* a = scene("A");
    director()->runWithScene(a);
    stepFrames(1);
    // The stack holds a single scene, so the pop is ignored. The frame that follows shows that no
    // delayed switch was left pending either.
    director()->popScene();
    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), a);
}

TEST_F(DirectorTest, FadeRunsHooksAroundTheTransitionAndEndsOnTheNewScene)
{
    // The renderer lives on the test's stack while the director keeps using it, so it must be
    // detached again before the test returns.
    RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    RecordingScene* a = scene("A");
    // Red for the old scene and blue for the new one let the recorded quads tell which of them was
    // drawn.
    a->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    director()->runWithScene(a);
    stepFrames(1);
    log.clear();

    RecordingScene* b = scene("B");
    b->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    director()->replaceScene(TransitionFade::create(0.5f, b));
    stepFrames(1);
    EXPECT_TRUE(director()->isInTransition());
    // The switch is only half done when the fade starts. A has been told it is leaving but has not
    // exited, and B has entered but gets its second enter hook only at the end.
    EXPECT_EQ(log, (HookLog{"A:leaving", "B:enter"}));

    stepFrames(10); // 1/6 s in: the old scene, darkening
    ASSERT_FALSE(renderer.quads().empty());
    // The old scene keeps its own colour at full alpha. The darkening comes from a separate quad
    // drawn over it, not from changing the scene.
    EXPECT_EQ(renderer.quads().front().quad.color, Color4B(255, 0, 0, 255));
    // Ten frames of 1/60 s are 1/6 s, a third of the 0.5 s fade. The cover alpha is then 2/3 × 255
    // = 170, and the cover comes last because it lies over the scene.
    EXPECT_EQ(renderer.quads().back().quad.color.a, 170); // cover = 2 × progress (1/3)

    // With the ten frames before, this makes 35/60 s, about 0.58 s.
    stepFrames(25); // past 0.5 s
    EXPECT_FALSE(director()->isInTransition());
    // The running scene is B itself and no longer the transition that wrapped it.
    EXPECT_EQ(director()->getRunningScene(), b);
    // In a plain replace A's exit and cleanup come before B:enter. Here they wait until the fade
    // is over, since A is still being drawn, and B:entered closes the sequence.
    EXPECT_EQ(hooksOnly(log), (HookLog{"A:leaving", "B:enter", "A:exit", "A:cleanup", "B:entered"}));
    EXPECT_TRUE(contains(log, "A:destroyed"));
    // End state: only the new scene, fully visible, no cover left.
    ASSERT_EQ(renderer.quads().size(), 1u);
    EXPECT_EQ(renderer.quads()[0].quad.color, Color4B(0, 0, 255, 255));
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, CrossFadeBlendsTheNewSceneInOverTheOld)
{
    RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    RecordingScene* a = scene("A");
    a->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    director()->runWithScene(a);
    stepFrames(1);
    RecordingScene* b = scene("B");
    b->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    director()->replaceScene(TransitionCrossFade::create(0.5f, b));
    // This frame performs the switch and starts the fade. The fifteen after it carry the progress.
    stepFrames(1);
    stepFrames(15); // a quarter second: half way

    // An assertion that stops the test, because the lines below index both quads.
    ASSERT_EQ(renderer.quads().size(), 2u);
    EXPECT_EQ(renderer.quads()[0].quad.color, Color4B(255, 0, 0, 255));
    EXPECT_EQ(renderer.quads()[1].quad.color.b, 255);
    // Half way the alpha is 0.5 × 255 = 127.5, so the tolerance of 1 accepts rounding in either
    // direction. The old scene beneath stays opaque.
    EXPECT_NEAR(renderer.quads()[1].quad.color.a, 128, 1);

    stepFrames(20);
    EXPECT_EQ(director()->getRunningScene(), b);
    ASSERT_EQ(renderer.quads().size(), 1u);
    EXPECT_EQ(renderer.quads()[0].quad.color, Color4B(0, 0, 255, 255));
    // The log was not cleared in this test, so it starts with A's own enter hooks.
    EXPECT_EQ(hooksOnly(log), (HookLog{"A:enter", "A:entered", "A:leaving", "B:enter", "A:exit", "A:cleanup",
                                       "B:entered"}));
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, NodeAddedWhileTheSceneFadesInFinishesEnteringWithIt)
{
    director()->runWithScene(scene("A"));
    stepFrames(1);
    RecordingScene* b = scene("B");
    director()->replaceScene(TransitionFade::create(0.5f, b));
    // One frame to start the fade and one inside it, so B has entered but its second enter hook is
    // still outstanding.
    stepFrames(2);
    log.clear();
    b->addChild(RecordingNode::create(&log, "panel"));
    // The panel enters as soon as it is added, because its parent has entered. Its second hook is
    // held back, since B has not had its own yet.
    EXPECT_EQ(log, (HookLog{"panel:enter"}));
    stepFrames(40);
    // Forty frames are about 0.67 s, past the end of the fade. A count of exactly one means the
    // panel was neither skipped nor told twice when B passed the hook down.
    EXPECT_EQ(std::count(log.begin(), log.end(), "panel:entered"), 1);

    // B has now finished entering, so a new child gets both hooks within addChild and no frame is
    // needed.
    b->addChild(RecordingNode::create(&log, "late"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "late:entered"), 1);
}

TEST_F(DirectorTest, PushWithFadeKeepsTheCoveredSceneForAPop)
{
    RecordingScene* a = scene("A");
    director()->runWithScene(a);
    stepFrames(1);
    director()->pushScene(TransitionFade::create(0.5f, scene("B")));
    stepFrames(40);
    // The count is A and B. The transition scene takes up no entry of its own once the fade has
    // ended.
    EXPECT_EQ(director()->getSceneCount(), 2u);
    // A cleanup here would leave the pop below returning to a scene that had already been torn
    // down.
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:cleanup"), 0);
    log.clear();

    director()->popScene();
    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), a);
    // After the fade B stands on the stack like any pushed scene, so popping it gives the same
    // hooks as a pop after a plain push.
    EXPECT_EQ(hooksOnly(log), (HookLog{"B:leaving", "B:exit", "B:cleanup", "A:enter", "A:entered"}));
}

TEST_F(DirectorTest, PopToRootThenFadedReplaceEndsWithOneScene)
{
    director()->runWithScene(scene("A"));
    director()->pushScene(scene("B"));
    stepFrames(1);

    RecordingScene* c = scene("C");
    director()->popToRootScene();
    // The fade replaces A, which became the top when B was popped in the same chain, so nothing is
    // left beneath C.
    director()->replaceScene(TransitionFade::create(0.5f, c));
    stepFrames(40);
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    // A was covered and B was on top. Both have to be released, though they leave the stack
    // through different calls.
    EXPECT_TRUE(contains(log, "A:destroyed"));
    EXPECT_TRUE(contains(log, "B:destroyed"));
}

TEST_F(DirectorTest, SceneOperationInsideAnEnterHookIsFollowedInTheSameFrame)
{
    // A scene that asks for its own replacement while the director is still in the middle of
    // entering it.
    struct Forwarding : Scene {
        // Holds a reference to the target until the hook hands it to the director.
        RefPtr<Scene> next;
        void onEnter() override
        {
            // The base hook runs first, so the scene is properly entered before it requests the
            // switch that will make it leave.
            Scene::onEnter();
            Director::getInstance()->replaceScene(next.get());
        }
    };
    // Built by hand because the local struct has no create function of its own. After autorelease
    // the pool owns the first reference, and the director must hold its own.
    auto* first = new Forwarding();
    first->init();
    first->autorelease();
    RecordingScene* target = scene("Target");
    first->next = target;
    director()->runWithScene(first);
    // A single frame has to do both switches: the one to this scene and the one requested from
    // inside its hook.
    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), target);
}

TEST_F(DirectorTest, TouchesAreHeldBackDuringATransition)
{
    director()->runWithScene(scene("A"));
    stepFrames(1);
    int began = 0;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++began; };
    // A fixed priority ties the listener to no node, so scene membership cannot be what blocks it.
    // Only the running transition can.
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    director()->replaceScene(TransitionFade::create(0.5f, scene("B")));
    stepFrames(1);
    lumicot::test::tap({10, 10});
    EXPECT_EQ(began, 0);

    stepFrames(40);
    lumicot::test::tap({10, 10});
    // The count is one and not two, so the tap made during the fade was dropped, not stored for
    // later delivery.
    EXPECT_EQ(began, 1);
}

TEST_F(DirectorTest, NotificationNodeIsEnteredDrawnLastAndSurvivesSceneChanges)
{
    RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    Scene* a = Scene::create();
    // The scene's child has z 10000 and the one in the notification node has -5. Sorting by z
    // across both trees would draw them the wrong way round.
    a->addChild(LayerColor::create(Color4B(1, 1, 1, 255)), 10000);
    director()->runWithScene(a);

    RefPtr<RecordingNode> overlay = RecordingNode::create(&log, "Overlay");
    overlay->addChild(LayerColor::create(Color4B(9, 9, 9, 255)), -5);
    director()->setNotificationNode(overlay.get());
    // Both hooks fire inside the setter, before any frame and even before the scene is shown.
    EXPECT_EQ(log, (HookLog{"Overlay:enter", "Overlay:entered"}));

    stepFrames(1);
    ASSERT_EQ(renderer.quads().size(), 2u);
    EXPECT_EQ(renderer.quads()[1].quad.color, Color4B(9, 9, 9, 255));

    director()->replaceScene(TransitionFade::create(0.5f, Scene::create()));
    stepFrames(5);
    EXPECT_EQ(renderer.quads().back().quad.color, Color4B(9, 9, 9, 255)); // above the fade too
    stepFrames(40);
    EXPECT_TRUE(overlay->isRunning());
    EXPECT_EQ(renderer.quads().back().quad.color, Color4B(9, 9, 9, 255));

    director()->setNotificationNode(nullptr);
    // Detaching the node makes it exit. The test's own reference keeps it valid beyond that point.
    EXPECT_EQ(log.back(), "Overlay:exit");
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, OverlayNodeIsDrawnAfterTheNotificationNodeAndSurvivesSceneChanges)
{
    RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    director()->runWithScene(Scene::create());
    Node* notification = Node::create();
    notification->addChild(LayerColor::create(Color4B(5, 5, 5, 255)), 10000);
    director()->setNotificationNode(notification);

    RefPtr<RecordingNode> overlay = RecordingNode::create(&log, "Overlay");
    // The z values again run against the expected order: -5 here against 10000 in the notification
    // node. The overlay must still be drawn last.
    overlay->addChild(LayerColor::create(Color4B(7, 7, 7, 255)), -5);
    director()->setOverlayNode(overlay.get());
    EXPECT_EQ(log, (HookLog{"Overlay:enter", "Overlay:entered"}));

    stepFrames(1);
    ASSERT_EQ(renderer.quads().size(), 2u);
    EXPECT_EQ(renderer.quads()[0].quad.color, Color4B(5, 5, 5, 255));
    EXPECT_EQ(renderer.quads()[1].quad.color, Color4B(7, 7, 7, 255));

    director()->replaceScene(TransitionFade::create(0.5f, Scene::create()));
    stepFrames(5);
    EXPECT_EQ(renderer.quads().back().quad.color, Color4B(7, 7, 7, 255)); // above the fade too
    stepFrames(40);
    EXPECT_TRUE(overlay->isRunning());
    EXPECT_EQ(renderer.quads().back().quad.color, Color4B(7, 7, 7, 255));

    director()->setOverlayNode(nullptr);
    EXPECT_EQ(log.back(), "Overlay:exit");
    EXPECT_EQ(director()->getOverlayNode(), nullptr);
    director()->setNotificationNode(nullptr);
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, DestroyingTheDirectorLeavesTheOverlay)
{
    // The reference held here lets the node outlive the director, so its state can still be read
    // after the destruction.
    RefPtr<RecordingNode> overlay = RecordingNode::create(&log, "Overlay");
    director()->setOverlayNode(overlay.get());
    Director::destroyInstance();
    EXPECT_FALSE(overlay->isRunning());
    EXPECT_EQ(log.back(), "Overlay:exit");
}

TEST_F(DirectorTest, FrameRunsQueueThenSchedulerThenRenderThenPoolDrain)
{
    std::vector<std::string> order;
    // Notes the moment rendering begins and then passes the call on, so that recording works as
    // usual.
    struct OrderRenderer : RecordingRenderer {
        std::vector<std::string>* order;
        void beginFrame(const Color4B& c) override { order->push_back("render"); RecordingRenderer::beginFrame(c); }
    } renderer;
    // Must be set before a frame runs, because beginFrame writes through this pointer.
    renderer.order = &order;
    director()->setRenderer(&renderer);

    // Its destructor marks the moment at which the autorelease pool lets go of it.
    struct Tracked : Ref {
        std::vector<std::string>* order;
        ~Tracked() override { order->push_back("drained"); }
    };
    director()->getScheduler()->performFunctionInMainThread([&] {
        order.push_back("queue");
        auto* t = new Tracked();
        t->order = &order;
        // The object is created inside the frame, so the pool's reference is the last one and the
        // drain at the end of this same frame destroys it.
        t->autorelease();
    });
    struct Target : Ref {} target;
    director()->getScheduler()->schedule([&](float) { order.push_back("timer"); }, &target, 0, 0, 0, false, "k");
    stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"queue", "timer", "render", "drained"}));
    // The target and the captured vector are locals, so the timer has to be gone before they go
    // out of scope.
    director()->getScheduler()->unscheduleAllForTarget(&target);
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, StoppedAnimationRunsNothingUntilStartedAgain)
{
    int runs = 0;
    // Queued before the stop, so the test also shows that waiting work is kept and not discarded.
    director()->getScheduler()->performFunctionInMainThread([&] { ++runs; });
    director()->stopAnimation();
    stepFrames(3);
    EXPECT_EQ(runs, 0);
    director()->startAnimation();
    stepFrames(1);
    // Exactly one run: the three stopped frames neither consumed the function nor caused it to run
    // again later.
    EXPECT_EQ(runs, 1);
}

} // namespace
