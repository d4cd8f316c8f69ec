// Actions reach their end values, compose, call back, and stop cleanly.
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace engine;
using lumicot::test::stepFrames;

class ActionTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // One frame lets the scene become the running one before a test adds nodes to it. Actions
        // of nodes outside the running scene do not advance, so frame counts in the tests would
        // otherwise be off.
        stepFrames(1);
    }
    Node* addNode()
    {
        // The scene holds the node as its child, so the returned raw pointer is good only while
        // the node stays in the scene.
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
    Scene* scene = nullptr;
};

// One row of the table: make builds the action only when its case runs, prepare sets the node's
// starting state, and check looks at the state after the action has ended.
struct EndValueCase {
    const char* name;
    std::function<Action*()> make;
    std::function<void(Node*)> prepare;
    std::function<void(Node*)> check;
};

TEST_F(ActionTest, EveryActionReachesItsEndValue)
{
    // The start values tell relative from absolute actions: from rotation 15, RotateBy -15 has to
    // end at 0 and RotateTo -15 at -15. Most checks want the exact end value, so an action may not
    // stop at its last fraction before the end.
    const EndValueCase cases[] = {
        {"move by", [] { return MoveBy::create(0.25f, {0, -640}); }, [](Node* n) { n->setPosition(568, 960); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(568, 320)); }},
        {"move to", [] { return MoveTo::create(0.1f, {0, 213}); }, [](Node* n) { n->setPosition(5, 5); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0, 213)); }},
        {"rotate by", [] { return RotateBy::create(0.35f, -15); }, [](Node* n) { n->setRotation(15); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 0); }},
        {"rotate to", [] { return RotateTo::create(0.96f, -15); }, [](Node* n) { n->setRotation(15); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -15); }},
        {"scale to", [] { return ScaleTo::create(0.22f, 1.1f); }, [](Node* n) { n->setScale(0.01f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 1.1f); EXPECT_FLOAT_EQ(n->getScaleY(), 1.1f); }},
        {"scale to x y", [] { return ScaleTo::create(0.1f, -0.5f, 2); }, [](Node*) {},
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), -0.5f); EXPECT_FLOAT_EQ(n->getScaleY(), 2); }},
        {"fade to", [] { return FadeTo::create(0.55f, 128); }, [](Node* n) { n->setOpacity(0); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 128); }},
        {"fade in", [] { return FadeIn::create(0.5f); }, [](Node* n) { n->setOpacity(0); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"fade out", [] { return FadeOut::create(0.3f); }, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"blink restores visibility", [] { return Blink::create(0.35f, 1); }, [](Node*) {},
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"show", [] { return Show::create(); }, [](Node* n) { n->setVisible(false); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"hide", [] { return Hide::create(); }, [](Node*) {}, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"place", [] { return Place::create({7, 8}); }, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); }},
        {"exponential ease-out of scale", [] { return EaseExponentialOut::create(ScaleTo::create(1.0f, 1.5f)); },
         [](Node*) {}, [](Node* n) { EXPECT_FLOAT_EQ(n->getScale(), 1.5f); }},
        {"elastic ease-out of rotate", [] { return EaseElasticOut::create(RotateBy::create(0.35f, -15), 0.4f); },
         [](Node* n) { n->setRotation(15); }, [](Node* n) { EXPECT_NEAR(n->getRotation(), 0, 1e-4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        c.prepare(node);
        node->runAction(c.make());
        // The longest action in the table takes 1 s, so 90 frames leave room to spare. A new row
        // has to end within 1.5 s.
        stepFrames(90); // 1.5 s
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        c.check(node);
    }
}

TEST_F(ActionTest, MoveIsHalfWayAtHalfTime)
{
    Node* node = addNode();
    node->runAction(MoveBy::create(1.0f, {100, 0}));
    // Five frames of 0.1 s are half of the second, so x is 50. The first frame after runAction
    // already counts in full; if it only started the action, x would be 40.
    stepFrames(5, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

TEST_F(ActionTest, EaseCurvesHitTheirEndPointsAndElasticOvershoots)
{
    // Stands in for a real action and records the progress that the ease hands on. It starts at
    // -1, so an ease that never calls it cannot pass for one that hands on 0.
    struct Probe : ActionInterval {
        float last = -1;
        static Probe* create(float d) { auto* p = new Probe(); p->initWithDuration(d); p->autorelease(); return p; }
        Probe* clone() const override { return create(duration_); }
        void update(float t) override { last = t; }
    };
    Probe* expProbe = Probe::create(1.0f);
    Probe* elasticProbe = Probe::create(1.0f);
    EaseExponentialOut* exponential = EaseExponentialOut::create(expProbe);
    EaseElasticOut* elastic = EaseElasticOut::create(elasticProbe, 0.4f);
    Node* node = addNode();
    // The eases are started and updated by hand, not run by the node, so each gets exactly the
    // progress given below instead of sums of frame times.
    exponential->startWithTarget(node);
    elastic->startWithTarget(node);

    exponential->update(0);
    elastic->update(0);
    EXPECT_FLOAT_EQ(expProbe->last, 0);
    EXPECT_FLOAT_EQ(elasticProbe->last, 0);
    exponential->update(0.5f);
    // The curve is 1 - 2^(-10t): at 0.5 that is 1 - 1/32 = 0.96875. At 1 the formula alone would
    // give about 0.99902, yet the check below wants 1, so the end point has to be exact.
    EXPECT_NEAR(expProbe->last, 1 - std::pow(2.0f, -5.0f), 1e-6);
    float highest = 0;
    // Samples 0.01 to 0.99 and leaves out both ends, because the overshoot lies between them: the
    // value has to pass 1.05 on the way and still finish at 1.
    for (int i = 1; i < 100; ++i) {
        elastic->update(i / 100.0f);
        highest = std::max(highest, elasticProbe->last);
    }
    EXPECT_GT(highest, 1.05f);
    exponential->update(1);
    elastic->update(1);
    EXPECT_FLOAT_EQ(expProbe->last, 1);
    EXPECT_FLOAT_EQ(elasticProbe->last, 1);
    EXPECT_FLOAT_EQ(elastic->getPeriod(), 0.4f);
}

TEST_F(ActionTest, SequenceRunsStepsInOrderWithCallbacksBetween)
{
    Node* node = addNode();
    std::vector<std::string> steps;
    node->runAction(Sequence::create(
        CallFunc::create([&] { steps.push_back("start at " + std::to_string(int(node->getPositionX()))); }),
        MoveTo::create(0.5f, {100, 0}),
        CallFunc::create([&] { steps.push_back("after move at " + std::to_string(int(node->getPositionX()))); }),
        DelayTime::create(2.5f),
        CallFunc::create([&] { steps.push_back("after delay"); })));
    // The first callback runs in this frame ahead of the move, so it sees x at 0.
    stepFrames(1, 0.1f);
    EXPECT_EQ(steps, (std::vector<std::string>{"start at 0"}));
    // Now at 0.6 s; the move ended at 0.5 s. The int cast cuts off fractions, so "100" shows that
    // the move had been set to its end before the callback ran; 99.99 would read 99.
    stepFrames(5, 0.1f);
    EXPECT_EQ(steps, (std::vector<std::string>{"start at 0", "after move at 100"}));
    stepFrames(23, 0.1f); // 2.9 s: still in the delay
    EXPECT_EQ(steps.size(), 2u);
    // The delay ends at 0.5 + 2.5 = 3.0 s and these frames reach 3.1 s. The extra frame absorbs
    // rounding in the summed 0.1 s steps.
    stepFrames(2, 0.1f);
    EXPECT_EQ(steps.back(), "after delay");
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SequenceFromAOneElementVector)
{
    Node* node = addNode();
    int calls = 0;
    // With a single step there is no second one to chain to. It still has to run once, and not
    // again in the two frames that follow.
    node->runAction(Sequence::createWithVector({CallFunc::create([&] { ++calls; })}));
    stepFrames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, TheLastStepMayStopTheSequenceThatRunsIt)
{
    // A walk: direction, move, ..., and a final call that stops the walk itself.
    Node* node = addNode();
    std::vector<FiniteTimeAction*> walk;
    std::vector<Vec2> path = {{100, 0}, {100, 100}, {0, 100}};
    int turns = 0;
    Vec2 from;
    for (const Vec2& point : path) {
        walk.push_back(CallFunc::create([&] { ++turns; }));
        // Constant speed: each leg is 100 long and takes 100 / 220 = 0.45 s, so the walk lasts
        // about 1.36 s and fits into the 120 frames, 2 s, stepped below.
        walk.push_back(MoveTo::create(from.distance(point) / 220.0f, point));
        from = point;
    }
    // Declared ahead of the callback, which captures it by reference and reads it only when it
    // runs. By then runAction has returned and filled it in, so the callback must not fire inside
    // runAction.
    Action* sequence = nullptr;
    int finals = 0;
    walk.push_back(CallFunc::create([&] {
        ++finals;
        node->stopAction(sequence);
    }));
    sequence = node->runAction(Sequence::createWithVector(walk));
    stepFrames(120);
    EXPECT_EQ(turns, 3);
    // The sequence is stopped while its own last step is still executing. That must neither run
    // the step again nor leave an action behind on the node.
    EXPECT_EQ(finals, 1);
    EXPECT_EQ(node->getPosition(), Vec2(0, 100));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, AStepMayStopItsSequenceInTheMiddle)
{
    Node* node = addNode();
    Action* sequence = nullptr;
    bool reachedAfter = false;
    sequence = node->runAction(Sequence::create(CallFunc::create([&] { node->stopAction(sequence); }),
                                                CallFunc::create([&] { reachedAfter = true; })));
    // Both steps take no time and would be due in the same frame, so the stop has to be noticed
    // between steps, not just at the next frame.
    stepFrames(2);
    EXPECT_FALSE(reachedAfter);
}

TEST_F(ActionTest, ACallbackMayRemoveAndReleaseItsOwnNode)
{
    Node* node = addNode();
    bool after = false;
    // The scene's child list may hold the last reference to the node, so the removal can release
    // node and sequence while the callback is still running. The pointer is captured by value and
    // not used afterwards; the checks look only at the scene and the flag.
    node->runAction(Sequence::create(CallFunc::create([node] { node->removeFromParent(); }),
                                     CallFunc::create([&] { after = true; })));
    stepFrames(2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(after); // removal with clean-up stopped the rest
}

TEST_F(ActionTest, SpawnRunsSideBySideUntilTheLongestEnds)
{
    Node* node = addNode();
    node->setPosition(0, 640);
    Action* spawn = Spawn::create(RotateBy::create(0.3f, 15), MoveBy::create(0.25f, {0, -640}));
    node->runAction(spawn);
    // The move is over at 0.25 s and has to hold its end value while the rotation runs on to 0.3
    // s. The action count drops to 0 only when the longer one ends.
    stepFrames(15, 0.02f); // 0.3 s
    EXPECT_FLOAT_EQ(node->getRotation(), 15);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatRunsTheGivenNumberOfTimes)
{
    Node* node = addNode();
    int calls = 0;
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++calls; })), 3));
    // Three rounds need 0.3 s and 0.8 s are stepped, so a fourth round would show up in the count.
    // Each MoveBy starts where the last one ended: 3 x 10 = 30.
    stepFrames(40, 0.02f);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
}

TEST_F(ActionTest, RepeatForeverKeepsGoingAndCarriesOverflow)
{
    Node* spinner = addNode();
    spinner->runAction(RepeatForever::create(RotateBy::create(1.0f, -270)));
    stepFrames(25, 0.1f); // 2.5 s
    // Two and a half rounds of -270 make -675: the angle is not wrapped into one turn, and time
    // left over at the end of a round goes into the next.
    EXPECT_NEAR(spinner->getRotation(), -675, 1e-2);
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u);

    Node* shine = addNode();
    shine->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.26f, 0), FadeTo::create(0.26f, 255),
                                                            DelayTime::create(3.0f))));
    // A round is 0.26 + 0.26 + 3.0 = 3.52 s. The first 13 frames end the fade to 0; the next 163
    // end the fade back and the delay, just as the round closes.
    stepFrames(13, 0.02f);
    EXPECT_EQ(shine->getOpacity(), 0);
    stepFrames(13 + 150, 0.02f);
    EXPECT_EQ(shine->getOpacity(), 255);
    stepFrames(10, 0.02f); // 0.2 s into the second round's first fade
    // At 0.2 s of 0.26 s the fade has covered about 77 percent, which leaves an opacity near 59.
    EXPECT_LT(shine->getOpacity(), 128);
}

TEST_F(ActionTest, CloneRunsIndependentlyOnASecondNode)
{
    Node* picture = addNode();
    Node* pop = addNode();
    picture->setScale(0.01f);
    Action* popUp = Sequence::create(ScaleTo::create(0.22f, 1.1f), ScaleTo::create(0.11f, 0.9f), ScaleTo::create(0.11f, 1.0f));
    picture->runAction(popUp);
    stepFrames(5);
    // The clone is taken while the original is already 5 frames into its first step. It has to
    // start from its own beginning, on its own node, whose scale is 1 and not 0.01. Both need 0.44
    // s, well within the 60 frames.
    pop->runAction(popUp->clone());
    stepFrames(60);
    EXPECT_FLOAT_EQ(picture->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(pop->getScale(), 1.0f);
}

TEST_F(ActionTest, StopOneOrAllActions)
{
    Node* node = addNode();
    Action* spin = node->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
    node->runAction(RepeatForever::create(MoveBy::create(1.0f, {10, 0})));
    stepFrames(1);
    node->stopAction(spin);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Read after the stop, so any later change could only come from the stopped spin. The move
    // keeps running meanwhile, which shows that only the one action was taken off.
    float rotation = node->getRotation();
    stepFrames(5);
    EXPECT_FLOAT_EQ(node->getRotation(), rotation);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, TaggedActionsCanBeFoundAndStopped)
{
    Node* node = addNode();
    Action* fade = FadeOut::create(1.0f);
    fade->setTag(7);
    node->runAction(fade);
    EXPECT_EQ(node->getActionByTag(7), fade);
    // No frame is stepped before the lookup below, so the stop has to take effect at once.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
}

TEST_F(ActionTest, ActionsOfNodesOutsideTheRunningSceneWaitUntilEntered)
{
    // No parent holds this node yet, so the RefPtr keeps it alive through the frames before it
    // joins the scene.
    RefPtr<Node> detached = Node::create();
    detached->runAction(MoveBy::create(0.1f, {10, 0}));
    stepFrames(20);
    EXPECT_EQ(detached->getPositionX(), 0);
    scene->addChild(detached.get());
    // The 20 frames outside the scene, 0.33 s, would have finished a 0.1 s move. They do not
    // count, and the whole move runs only now.
    stepFrames(20);
    EXPECT_EQ(detached->getPositionX(), 10);
}

TEST_F(ActionTest, BlinkTogglesVisibilityNotOpacity)
{
    Node* node = addNode();
    // Starts at opacity 0, so a blink that worked by changing opacity would be caught by the last
    // check.
    node->setOpacity(0);
    node->runAction(Blink::create(1.0f, 2));
    bool sawHidden = false, sawShown = false;
    // 60 frames cover the full second of two blinks. Each frame sets one of the two flags, and
    // both have to be set by the end.
    for (int i = 0; i < 60; ++i) {
        stepFrames(1);
        (node->isVisible() ? sawShown : sawHidden) = true;
    }
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(sawShown);
    EXPECT_EQ(node->getOpacity(), 0);
}

} // namespace
