// Custom-event delivery order and re-entrancy, and touch routing over the scene graph.
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using lumicot::test::stepFrames;
using lumicot::test::tap;

class EventDispatcherTest : public lumicot::test::EngineTest {
protected:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // Registers a handler under a fixed priority and returns the raw listener, which tests use to
    // disable or remove it. The dispatcher holds the listener, so the pointer must not be used
    // after removal has taken effect.
    EventListenerCustom* listen(const std::string& name, int priority, std::function<void(EventCustom*)> fn)
    {
        auto* listener = EventListenerCustom::create(name, std::move(fn));
        dispatcher()->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }
    // Delivery log that the handlers append to. Most tests compare it as a whole, so an extra or
    // misplaced delivery fails as well as a missing one.
    std::vector<std::string> heard;
};

TEST_F(EventDispatcherTest, AllListenersRunInPriorityOrderBeforeThePosterContinues)
{
    // The registrations run 2, 1, 1, -3, so the expected order cannot come from registration order
    // alone. Lower numbers go first, negative ones included, and equal ones keep the order in
    // which they were added.
    listen("EVENT_ROOM_UPDATE", 2, [&](EventCustom*) { heard.push_back("p2"); });
    listen("EVENT_ROOM_UPDATE", 1, [&](EventCustom*) { heard.push_back("p1-first"); });
    listen("EVENT_ROOM_UPDATE", 1, [&](EventCustom*) { heard.push_back("p1-second"); });
    listen("EVENT_ROOM_UPDATE", -3, [&](EventCustom*) { heard.push_back("m3"); });
    listen("EVENT_OTHER", 1, [&](EventCustom*) { heard.push_back("other"); });

    int payload = 42;
    int seen = 0;
    // The payload travels as an untyped pointer, so the handler must cast it to the very type the
    // poster passed.
    listen("EVENT_ROOM_UPDATE", 5, [&](EventCustom* e) { seen = *static_cast<int*>(e->getUserData()); });
    // Delivery is finished when this call returns, so handing over the address of a local variable
    // is fine.
    dispatcher()->dispatchCustomEvent("EVENT_ROOM_UPDATE", &payload);
    heard.push_back("poster continues");

    EXPECT_EQ(heard, (std::vector<std::string>{"m3", "p1-first", "p1-second", "p2", "poster continues"}));
    EXPECT_EQ(seen, 42);
}

TEST_F(EventDispatcherTest, EventNamesMayBeUrls)
{
    const std::string url = "http://content.example/pic/a.png?x=1";
    dispatcher()->addCustomEventListener(url, [&](EventCustom* e) { heard.push_back(e->getEventName()); });
    dispatcher()->dispatchCustomEvent(url);
    // Differs from the registered name only towards its end, so names must be compared in full and
    // not by prefix or host.
    dispatcher()->dispatchCustomEvent("http://content.example/pic/b.png");
    EXPECT_EQ(heard, (std::vector<std::string>{url}));
}

TEST_F(EventDispatcherTest, AListenerRemovingItselfAndALaterOneStopsBothAtOnce)
{
    // Both pointers are declared before the handlers because the lambda captures them by
    // reference. It reads them at dispatch time, when both have been assigned.
    EventListenerCustom* later = nullptr;
    EventListenerCustom* self = nullptr;
    self = listen("E", 1, [&](EventCustom*) {
        heard.push_back("self");
        dispatcher()->removeEventListener(self);
        // The later listener is still waiting for its turn in this dispatch. Removal must take
        // effect at once, or it would be called once more.
        dispatcher()->removeEventListener(later);
    });
    later = listen("E", 2, [&](EventCustom*) { heard.push_back("later"); });
    listen("E", 3, [&](EventCustom*) { heard.push_back("last"); });

    dispatcher()->dispatchCustomEvent("E");
    dispatcher()->dispatchCustomEvent("E");
    // The first dispatch gives self and last, the second only last.
    EXPECT_EQ(heard, (std::vector<std::string>{"self", "last", "last"}));
}

TEST_F(EventDispatcherTest, ARemovedListenerIsReleasedOnlyAfterTheDispatch)
{
    // Sets the flag when the last holder of the probe goes away, which reveals when the handler's
    // captures are destroyed.
    struct Probe {
        bool* destroyed;
        ~Probe() { *destroyed = true; }
    };
    bool destroyed = false;
    // Shared ownership, because the handler is stored in a std::function, which needs captures
    // that can be copied.
    std::shared_ptr<Probe> probe(new Probe{&destroyed});
    EventListenerCustom* listener = nullptr;
    // Starts as true so that the check below also fails if the handler never runs.
    bool destroyedInsideHandler = true;
    listener = listen("E", 1, [&, probe](EventCustom*) {
        dispatcher()->removeEventListener(listener);
        // The handler's own captures must still be alive here.
        destroyedInsideHandler = destroyed;
    });
    // Gives up the test's own share, leaving the handler's captures as the holder of the probe.
    probe.reset();
    stepFrames(1); // the listener is now held only by the dispatcher
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_FALSE(destroyedInsideHandler);
    // The dispatch has returned, so the release it put off must have happened by now without
    // waiting for a frame.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(dispatcher()->hasEventListener("E"));
}

TEST_F(EventDispatcherTest, AListenerAddedDuringADispatchHearsFromTheNextOne)
{
    bool added = false;
    listen("E", 1, [&](EventCustom*) {
        heard.push_back("first");
        // Without this guard the second dispatch would register another listener.
        if (!added) {
            added = true;
            // Priority 2 lies behind the running listener, so a dispatcher that walked the live
            // list would reach it in this same round.
            listen("E", 2, [&](EventCustom*) { heard.push_back("added"); });
        }
    });
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "added"}));
}

TEST_F(EventDispatcherTest, PostingFromAHandlerIsDeliveredInside)
{
    listen("outer", 1, [&](EventCustom*) {
        heard.push_back("outer");
        // The nested dispatch runs to its end before the next line, so "inner" lands between the
        // two outer entries. The dispatcher has to cope with being entered again while it is
        // delivering.
        dispatcher()->dispatchCustomEvent("inner");
        heard.push_back("outer done");
    });
    listen("inner", 1, [&](EventCustom*) { heard.push_back("inner"); });
    dispatcher()->dispatchCustomEvent("outer");
    EXPECT_EQ(heard, (std::vector<std::string>{"outer", "inner", "outer done"}));
}

TEST_F(EventDispatcherTest, DisabledDispatcherOrListenerDeliversNothing)
{
    EventListenerCustom* listener = listen("E", 1, [&](EventCustom*) { heard.push_back("heard"); });
    dispatcher()->setEnabled(false);
    dispatcher()->dispatchCustomEvent("E");
    dispatcher()->setEnabled(true);
    listener->setEnabled(false);
    dispatcher()->dispatchCustomEvent("E");
    EXPECT_TRUE(heard.empty());
    listener->setEnabled(true);
    dispatcher()->dispatchCustomEvent("E");
    // One entry in total: the two events posted while something was disabled were lost, not
    // delivered on enabling.
    EXPECT_EQ(heard.size(), 1u);
}

// ---- touches ----

// A square touch target in a scene: claims touches inside its box.
struct Button {
    Node* node;
    EventListenerTouchOneByOne* listener;
};

// Adds a running scene and helpers that place touch targets in it. All buttons start out on the
// same box, so the routing order and not the geometry decides who gets a tap.
class TouchRoutingTest : public EventDispatcherTest {
protected:
    void SetUp() override
    {
        EventDispatcherTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // The scene becomes the running one only in a frame, and nodes outside the running scene
        // get no touches.
        stepFrames(1);
    }

    Button button(Node* parent, const char* name, int z, bool swallow = true)
    {
        Node* node = Node::create();
        node->setContentSize({100, 100});
        // With a parent at the origin, a tap at (150, 150) maps to (50, 50) in the node and is
        // inside. A tap at (20, 20) maps to (-80, -80) and is a miss.
        node->setPosition(100, 100);
        parent->addChild(node, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The name is captured as a pointer, so it must outlive the listener. The string literals
        // passed by the tests do.
        listener->onTouchBegan = [this, node, name](Touch* t, Event* e) {
            EXPECT_EQ(e->getCurrentTarget(), node);
            Vec2 p = node->convertTouchToNodeSpace(t);
            bool inside = Rect(0, 0, 100, 100).containsPoint(p);
            heard.push_back(std::string(name) + (inside ? ":began" : ":miss"));
            // The return value is the claim: true makes this listener the owner of the touch,
            // false passes it on to the next one.
            return inside;
        };
        // Does no box test, since the end is delivered to the listener that claimed the touch
        // wherever it is lifted.
        listener->onTouchEnded = [this, name](Touch*, Event*) { heard.push_back(std::string(name) + ":ended"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return {node, listener};
    }

    // Adds an all-at-once listener behind the buttons and logs how many touches came in one call,
    // which separates one batch of two from two single calls.
    void panLayer()
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event*) {
            heard.push_back("pan:began x" + std::to_string(touches.size()));
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>&, Event*) { heard.push_back("pan:ended"); };
        Layer* layer = Layer::create();
        scene->addChild(layer, -10);
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    }

    Scene* scene = nullptr;
};

TEST_F(TouchRoutingTest, FrontMostNodeGetsTheTouchFirstAndSwallowsIt)
{
    button(scene, "back", 1);
    button(scene, "front", 2);
    panLayer();
    tap({150, 150});
    // Neither "back" nor the pan layer appears, not even as a miss: a swallowed touch is not
    // offered to anyone else.
    EXPECT_EQ(heard, (std::vector<std::string>{"front:began", "front:ended"}));
}

TEST_F(TouchRoutingTest, SameZOrderLaterChildIsInFront)
{
    button(scene, "older", 0);
    button(scene, "newer", 0);
    tap({150, 150});
    EXPECT_EQ(heard.front(), "newer:began");
}

TEST_F(TouchRoutingTest, AnUnclaimedTouchGoesOnToLowerListenersAndThePanLayer)
{
    button(scene, "back", 1);
    Button front = button(scene, "front", 2);
    // The tap maps to (-350, -350) here. The listener is asked all the same, because the
    // dispatcher leaves the hit test to the handler.
    front.node->setPosition(500, 500); // elsewhere: it declines
    panLayer();
    tap({150, 150});
    EXPECT_EQ(heard, (std::vector<std::string>{"front:miss", "back:began", "back:ended"}));

    heard.clear();
    tap({20, 20}); // nobody claims: the all-at-once listener gets it
    EXPECT_EQ(heard, (std::vector<std::string>{"front:miss", "back:miss", "pan:began x1", "pan:ended"}));
}

TEST_F(TouchRoutingTest, ANonSwallowingClaimStillLetsThePanLayerSeeTheTouch)
{
    button(scene, "marker", 1, false);
    panLayer();
    tap({150, 150});
    // In both phases the one-by-one listener is served before the all-at-once one.
    EXPECT_EQ(heard, (std::vector<std::string>{"marker:began", "pan:began x1", "marker:ended", "pan:ended"}));
}

TEST_F(TouchRoutingTest, HiddenNodesAndNodesUnderHiddenParentsTakeNoTouches)
{
    Node* panel = Node::create();
    scene->addChild(panel, 5);
    button(panel, "dialog", 0);
    Button hidden = button(scene, "hidden", 10);
    hidden.node->setVisible(false);
    button(scene, "below", 1);

    // Hides the parent only; the dialog node itself stays visible. The check must therefore look
    // up the chain of parents.
    panel->setVisible(false);
    tap({150, 150});
    // There is no miss entry for the hidden button or the dialog, so they were passed over without
    // being asked.
    EXPECT_EQ(heard, (std::vector<std::string>{"below:began", "below:ended"}));

    heard.clear();
    panel->setVisible(true); // a dialog that swallows only while shown
    tap({150, 150});
    // The panel's z of 5 puts the dialog in front of "below", whose z is 1.
    EXPECT_EQ(heard, (std::vector<std::string>{"dialog:began", "dialog:ended"}));
}

TEST_F(TouchRoutingTest, NodesOutsideTheRunningSceneTakeNoTouches)
{
    Node* detached = Node::create();
    // Without a parent nothing else would keep this node, so the test holds a reference and gives
    // it back at the end.
    detached->retain();
    button(detached, "detached", 0);
    button(scene, "scene", 0);
    tap({150, 150});
    EXPECT_EQ(heard.front(), "scene:began");
    detached->release();
}

TEST_F(TouchRoutingTest, NotificationNodeComesBeforeTheWholeScene)
{
    button(scene, "scene", 10000);
    Node* overlay = Node::create();
    Director::getInstance()->setNotificationNode(overlay);
    // A z of -1 against 10000 in the scene: z order counts within one tree and does not move a
    // node ahead of the notification node.
    button(overlay, "overlay", -1);
    tap({150, 150});
    EXPECT_EQ(heard, (std::vector<std::string>{"overlay:began", "overlay:ended"}));
    Director::getInstance()->setNotificationNode(nullptr);
}

TEST_F(TouchRoutingTest, OverlayNodeComesBeforeTheNotificationNodeAndPassesWhatItMisses)
{
    button(scene, "scene", 10000);
    Node* notification = Node::create();
    Director::getInstance()->setNotificationNode(notification);
    button(notification, "dialog", 10000);
    Node* overlay = Node::create();
    Director::getInstance()->setOverlayNode(overlay);
    Button view = button(overlay, "view", -1);
    tap({150, 150});
    EXPECT_EQ(heard, (std::vector<std::string>{"view:began", "view:ended"}));

    heard.clear();
    // The view's box now starts at x = 500, so the tap at x = 150 falls outside it and the view
    // declines.
    view.node->setPosition(500, 100); // the touch misses the overlay's view: the dialog has it
    tap({150, 150});
    EXPECT_EQ(heard, (std::vector<std::string>{"view:miss", "dialog:began", "dialog:ended"}));

    heard.clear();
    Director::getInstance()->setOverlayNode(nullptr);
    // This point would hit the moved view at (50, 50), so a removed overlay that was still being
    // asked would claim it.
    tap({550, 150});
    EXPECT_EQ(heard, (std::vector<std::string>{"dialog:miss", "scene:miss"})); // nothing asks the removed overlay
    Director::getInstance()->setNotificationNode(nullptr);
}

TEST_F(TouchRoutingTest, TheClaimerGetsTheEndEvenIfItWasHiddenMeanwhile)
{
    Button b = button(scene, "button", 0);
    // Begin and end are sent separately so that the node can be hidden between them. Visibility
    // counts when a touch is offered, not when its owner is told of the end.
    lumicot::test::touchBegin({150, 150});
    b.node->setVisible(false);
    lumicot::test::touchEnd({150, 150});
    EXPECT_EQ(heard, (std::vector<std::string>{"button:began", "button:ended"}));
}

TEST_F(TouchRoutingTest, TouchCarriesDesignAndViewLocationsAndItsHistory)
{
    Vec2 start, previous, location, inView;
    // A start value that differs from the expected id, so the check also proves that the end
    // handler ran.
    int id = -1;
    auto* listener = EventListenerTouchOneByOne::create();
    // The touch has to be claimed, or the end handler would not be called.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        location = t->getLocation();
        inView = t->getLocationInView();
        id = t->getId();
    };
    dispatcher()->addEventListenerWithFixedPriority(listener, -1);
    lumicot::test::drag({10, 20}, {50, 60}, 2, 7);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(start, Vec2(10, 20));
    EXPECT_EQ(previous, Vec2(50, 60)); // the last move reached the end point
    EXPECT_EQ(location, Vec2(50, 60));
    // View coordinates count y from the top and design coordinates from the bottom. At a height of
    // 640, y = 60 becomes 580, while x stays the same.
    EXPECT_EQ(inView, Vec2(50, 640 - 60));
}

TEST_F(TouchRoutingTest, TwoFingersArriveTogetherAtTheAllAtOnceListener)
{
    panLayer();
    auto* input = Director::getInstance()->getTouchInput();
    // Both points go in with one call, which is what makes them one batch. Each carries an id, its
    // design position and its view position, where y = 10 pairs with 630 and y = 30 with 610.
    input->handleTouchesBegin({TouchPoint{1, {10, 10}, {10, 630}}, TouchPoint{2, {30, 30}, {30, 610}}});
    input->handleTouchesEnd({TouchPoint{1, {10, 10}, {10, 630}}, TouchPoint{2, {30, 30}, {30, 610}}});
    EXPECT_EQ(heard, (std::vector<std::string>{"pan:began x2", "pan:ended"}));
    // Ending a touch must also remove it from the input's bookkeeping, or its id would stay in
    // use.
    EXPECT_EQ(input->getActiveTouchCount(), 0u);
}

TEST_F(TouchRoutingTest, ListenerOfADestroyedNodeIsGone)
{
    Button b = button(scene, "gone", 0);
    b.node->removeFromParent();
    // The frame drains the pool, so the node is really destroyed and b.node must not be used from
    // here on.
    stepFrames(1);
    tap({150, 150});
    // A surviving listener would have left at least a miss entry, so an empty log shows that it
    // went away with its node.
    EXPECT_TRUE(heard.empty());
}

} // namespace
