// Node tree contracts: child order, ownership, hooks, transforms, opacity cascading and drawing.
#include "HookRecorder.h"

#include "engine/actions/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"
#include "tests/support/RecordingRenderer.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using enginetest::HookLog;
using enginetest::RecordingNode;
using lumicot::test::RecordingRenderer;
using lumicot::test::stepFrames;

// Gives node tests a running scene on request. Tests that only look at the tree, at geometry or at
// drawing through visit() skip runScene(). Those that depend on enter and exit hooks, or on
// actions advancing, call it first, because until then scene is null.
class NodeTest : public lumicot::test::EngineTest {
protected:
    void runScene()
    {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // The director switches scenes during a frame, not inside runWithScene(), so one frame
        // must pass before nodes added to the scene count as running.
        stepFrames(1);
    }
    // Compares x and y separately with a tolerance of 0.001, since scaling and rotating in floats
    // leaves small rounding errors.
    static void expectNear(const Vec2& actual, const Vec2& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
        EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
    }
    Scene* scene = nullptr;
};

// Lists the tags in the parent's stored child order, which lets a test check sorting with a single
// vector comparison.
std::vector<int> tagsOf(const Node* parent)
{
    std::vector<int> tags;
    for (const Node* child : parent->getChildren()) tags.push_back(child->getTag());
    return tags;
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenByArrival)
{
    Node* parent = Node::create();
    parent->addChild(Node::create(), -1000, 1);
    parent->addChild(Node::create(), -3000, 2);
    parent->addChild(Node::create(), 0, 3);
    parent->addChild(Node::create(), -1000, 4);
    parent->addChild(Node::create(), 9999, 5);
    // Tag 2 has the lowest z. Tags 1 and 4 tie at -1000 and keep the order in which they were
    // added, although 3 arrived between them.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 1, 4, 3, 5}));

    parent->getChildByTag(2)->setLocalZOrder(-1000); // re-ordering counts as a new arrival
    // Tag 2 now ties with 1 and 4 at -1000 and goes behind both, where a sort that kept old
    // positions would have left it in front.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{1, 4, 2, 3, 5}));
    EXPECT_EQ(parent->getChildByTag(4)->getLocalZOrder(), -1000);
    EXPECT_EQ(parent->getChildByTag(42), nullptr);
}

// The red channel serves as an identity here: each layer has a different red value, so the
// recorded quads show who was drawn and when.
TEST_F(NodeTest, NegativeZChildrenAreDrawnBeforeTheirParentAndHiddenSubtreesNotAtAll)
{
    RecordingRenderer renderer;
    LayerColor* parent = LayerColor::create(Color4B(1, 0, 0, 255), 10, 10);
    parent->addChild(LayerColor::create(Color4B(2, 0, 0, 255), 10, 10), 1);
    parent->addChild(LayerColor::create(Color4B(3, 0, 0, 255), 10, 10), -1);
    LayerColor* hidden = LayerColor::create(Color4B(4, 0, 0, 255), 10, 10);
    hidden->addChild(LayerColor::create(Color4B(5, 0, 0, 255), 10, 10));
    hidden->setVisible(false);
    parent->addChild(hidden, 2);

    parent->visit(renderer, AffineTransform::IDENTITY);
    std::vector<int> order;
    for (const auto& q : renderer.quads()) order.push_back(q.quad.color.r);
    // The child at z -1 (red 3) comes before the parent (1), and the child at z 1 (2) after it.
    // Red 5 is missing although that layer is itself visible, because its hidden parent (4) ends
    // the walk there.
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

TEST_F(NodeTest, ParentsOwnTheirChildrenAndReleaseThemOnRemoval)
{
    bool destroyed = false;
    struct Tracked : Node {
        bool* flag = nullptr;
        // The flag is written without a null check, so it must be set before the last reference
        // goes.
        ~Tracked() override { *flag = true; }
    };
    RefPtr<Node> parent = Node::create();
    auto* child = new Tracked();
    child->flag = &destroyed;
    child->autorelease();
    parent->addChild(child);
    // Draining drops the pool's reference to the child. What keeps the child alive from here on is
    // the reference its parent took in addChild().
    AutoreleasePool::getInstance().clear();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(child->getParent(), parent.get());

    parent->removeChild(child);
    // The parent held the last reference, so removal destroys the child at once and the child
    // pointer must not be used below this point.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, DestroyingAParentReleasesItsChildren)
{
    bool destroyed = false;
    struct Tracked : Node {
        bool* flag = nullptr;
        ~Tracked() override { *flag = true; }
    };
    auto* parent = new Node();
    auto* child = new Tracked();
    child->flag = &destroyed;
    parent->addChild(child);
    // Gives up the reference that came with new. The parent is now the sole owner, so destroying
    // the parent has to destroy the child too.
    child->release();
    parent->release();
    EXPECT_TRUE(destroyed);
}

TEST_F(NodeTest, AddingAndRemovingInARunningSceneRunsTheHooks)
{
    runScene();
    // Both recorders write here from their destructors, so they have to be destroyed before the
    // log goes out of scope. The drain near the end of the test sees to that.
    HookLog log;
    RecordingNode* panel = RecordingNode::create(&log, "panel");
    // The panel is not running yet, so the child's arrival fires no hook. The child enters later,
    // together with the panel.
    panel->addChild(RecordingNode::create(&log, "child"));
    scene->addChild(panel);
    // The recorder logs after the base hook, which has passed it on to the children.
    EXPECT_EQ(log, (HookLog{"child:enter", "panel:enter", "child:entered", "panel:entered"}));
    EXPECT_TRUE(panel->isRunning());
    log.clear();

    panel->removeFromParent();
    // Leaving goes through three phases, and the whole subtree finishes one before the next
    // begins: transition start, exit, clean-up. Within a phase the child's line precedes the
    // panel's.
    EXPECT_EQ(log, (HookLog{"child:leaving", "panel:leaving", "child:exit", "panel:exit", "child:cleanup",
                            "panel:cleanup"}));
    EXPECT_FALSE(panel->isRunning());
    log.clear();
    AutoreleasePool::getInstance().clear(); // created this frame: the pool held the last reference
    // The panel still refers to the child, so the child cannot go before it, whatever order the
    // pool releases them in.
    EXPECT_EQ(log, (HookLog{"panel:destroyed", "child:destroyed"}));
}

TEST_F(NodeTest, ReparentingALiveNodeKeepsItAndItsActions)
{
    runScene();
    Node* mapLayer = Node::create();
    Node* foreground = Node::create();
    scene->addChild(mapLayer);
    scene->addChild(foreground);
    // This reference carries the grid through the time between its two parents, when neither of
    // them owns it.
    RefPtr<Node> grid = Node::create();
    mapLayer->addChild(grid.get(), -2000, -2000);
    grid->runAction(MoveBy::create(1.0f, {100, 0}));
    stepFrames(30);

    // Passing false keeps the action attached. A plain removeFromParent() would clean up and drop
    // it.
    grid->removeFromParentAndCleanup(false);
    AutoreleasePool::getInstance().clear();
    // The old parent and the pool have both let go, which leaves the test's own RefPtr as the
    // single owner.
    EXPECT_EQ(grid->getReferenceCount(), 1u);
    EXPECT_EQ(grid->getNumberOfRunningActions(), 1u);
    float x = grid->getPositionX();
    stepFrames(10);
    EXPECT_FLOAT_EQ(grid->getPositionX(), x); // detached: paused

    foreground->addChild(grid.get(), -2000, -2000);
    EXPECT_EQ(grid->getParent(), foreground);
    EXPECT_EQ(foreground->getChildByTag(-2000), grid.get());
    stepFrames(40);
    // The move carries on from where it was paused. The 30 frames before the detachment and the 40
    // after it together cover the one-second action, while the 10 detached frames add nothing.
    EXPECT_NEAR(grid->getPositionX(), 100, 1e-3);
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndTimers)
{
    runScene();
    // Held so that the node can still be questioned after its parent has released it.
    RefPtr<Node> node = Node::create();
    scene->addChild(node.get());
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
    node->schedule([](float) {}, 0.1f, "rollText");
    node->scheduleOnce([](float) {}, 15.0f, "removeTheKessaBubble");
    // Clean-up is the default here, unlike removeFromParentAndCleanup(false) in the test above.
    // The endless rotation and the 15-second timer would not have ended by themselves.
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(node->isScheduled("rollText"));
    EXPECT_FALSE(node->isScheduled("removeTheKessaBubble"));
}

TEST_F(NodeTest, DestroyedNodeLeavesNoTimerOrActionBehind)
{
    runScene();
    int ticks = 0;
    Node* node = Node::create();
    scene->addChild(node);
    node->schedule([&](float) { ++ticks; }, "tick");
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
    stepFrames(1);
    // Destroyed without clean-up: the destructor must still unhook it.
    node->retain();
    node->removeFromParentAndCleanup(false);
    // The frame stepped earlier has drained the pool, so this drops the last reference and runs
    // the destructor while the timer and the endless action are still registered.
    node->release();
    int before = ticks;
    stepFrames(3);
    // A timer left behind would go on raising ticks in the three frames just stepped.
    EXPECT_EQ(ticks, before);
}

// One row of the transform table: local is a point in the node's own space, and world is where
// that same point must land. Each row is checked in both directions.
struct TransformCase {
    const char* name;
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    // When set, the position places the bottom-left corner instead of the anchor point. The anchor
    // remains the pivot for scaling.
    bool ignoreAnchor;
    Vec2 local, world;
};

TEST_F(NodeTest, NodeToWorldTransformFollowsPositionAnchorScaleAndRotation)
{
    // Subtract the anchor offset, scale, rotate, then add the position. For the centred anchor, x
    // is 568 - 0.5 * 100 = 518. For the mirrored row, (100 - 50) * -1 + 100 = 50. A layer that
    // ignores its anchor adds the pivot back: (0 - 50) * 2 + 50 = -50.
    const TransformCase cases[] = {
        {"anchor at bottom-left", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, false, {0, 0}, {10, 20}},
        {"centred anchor", {568, 320}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, false, {0, 0}, {518, 295}},
        {"bottom-centre anchor", {100, 0}, {0.5f, 0}, {40, 80}, 1, 1, 0, false, {20, 80}, {100, 80}},
        {"scaled about the anchor", {100, 100}, {0.5f, 0.5f}, {100, 100}, 2, 2, 0, false, {100, 100}, {200, 200}},
        {"negative scale x mirrors", {100, 100}, {0.5f, 0}, {100, 100}, -1, 1, 0, false, {100, 0}, {50, 100}},
        {"rotation is clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, false, {10, 0}, {0, -10}},
        {"layer ignores its anchor", {30, 40}, {0.5f, 0.5f}, {1136, 640}, 1, 1, 0, true, {0, 0}, {30, 40}},
        {"layer still scales about its centre", {0, 0}, {0.5f, 0.5f}, {100, 100}, 2, 2, 0, true, {0, 0}, {-50, -50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The node has no parent, so its world transform is just its own transform.
        Node* node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectNear(node->convertToWorldSpace(c.local), c.world);
        // The way back needs an invertible transform, so a row with a scale of 0 could not be
        // checked like this.
        expectNear(node->convertToNodeSpace(c.world), c.local);
    }
}

TEST_F(NodeTest, ConversionsComposeThroughParentsAndTouchesMapIntoNodeSpace)
{
    Node* room = Node::create();
    room->setScale(0.5f);
    room->setPosition(100, 0);
    Node* sprite = Node::create();
    sprite->setPosition(200, 200);
    room->addChild(sprite);
    // The room halves the sprite's position and then shifts it: x = 100 + 0.5 * 200 = 200 and y =
    // 0.5 * 200 = 100.
    expectNear(sprite->convertToWorldSpace({0, 0}), {200, 100});
    // The inverse undoes the room first: (210 - 100) / 0.5 = 220, less the sprite's own 200,
    // leaves 20.
    expectNear(sprite->convertToNodeSpace({210, 110}), {20, 20});
    // This variant measures from the anchor point. The sprite was given no content size, so anchor
    // and origin coincide and the result equals the plain conversion.
    expectNear(sprite->convertToWorldSpaceAR({0, 0}), {200, 100});
}

TEST_F(NodeTest, BoundingBoxIsInTheParentSpaceWithScale)
{
    Node* node = Node::create();
    node->setContentSize({100, 40});
    node->setAnchorPoint({0.5f, 0});
    node->setPosition(300, 100);
    node->setScale(0.5f);
    // The scaled size is 50 by 20. Half the width lies left of x = 300, which gives 275, and an
    // anchor y of 0 leaves the bottom at 100.
    EXPECT_EQ(node->getBoundingBox(), Rect(275, 100, 50, 20));
    node->setScaleX(-0.5f); // mirrored: same box
    EXPECT_EQ(node->getBoundingBox(), Rect(275, 100, 50, 20));
}

TEST_F(NodeTest, OpacityCascadesOnlyWhereEnabled)
{
    Node* widget = Node::create();
    Node* label = Node::create();
    widget->addChild(label);
    label->setOpacity(200);
    widget->setOpacity(127);
    EXPECT_EQ(label->getDisplayedOpacity(), 200); // plain nodes do not cascade

    widget->setCascadeOpacityEnabled(true);
    // Integer arithmetic rounds down: 200 * 127 / 255 = 25400 / 255 = 99. The next check shows
    // that the label's own setting stays at 200.
    EXPECT_EQ(label->getDisplayedOpacity(), 200 * 127 / 255);
    EXPECT_EQ(label->getOpacity(), 200);

    Node* late = Node::create();
    widget->addChild(late);
    // A child that arrives after the parent's opacity was set must pick it up on joining: 255 *
    // 127 / 255 = 127.
    EXPECT_EQ(late->getDisplayedOpacity(), 127);
    late->removeFromParentAndCleanup(false);
}

TEST_F(NodeTest, FadingABackdropLeavesTheDialogOnItUntouched)
{
    runScene();
    LayerColor* backdrop = LayerColor::create(Color4B(0, 0, 0, 0));
    Node* dialog = Node::create();
    // The dialog does cascade, so if the backdrop passed its opacity on, both the dialog and the
    // text would show it.
    dialog->setCascadeOpacityEnabled(true);
    Node* text = Node::create();
    dialog->addChild(text);
    backdrop->addChild(dialog);
    scene->addChild(backdrop, 1000);
    backdrop->setCascadeOpacityEnabled(true); // refused: a colour layer never cascades
    backdrop->runAction(FadeTo::create(0.55f, 128));
    stepFrames(40);
    EXPECT_EQ(backdrop->getDisplayedOpacity(), 128);
    EXPECT_EQ(dialog->getDisplayedOpacity(), 255);
    EXPECT_EQ(text->getDisplayedOpacity(), 255);
}

TEST_F(NodeTest, ColourCascadesLikeOpacity)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 128, 0});
    // The child's own colour is white, so multiplying by the parent's colour yields exactly the
    // parent's colour.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 128, 0}));
    parent->setCascadeColorEnabled(false);
    // Switching the cascade off must also recompute the children, or they would keep the tint they
    // had.
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(NodeTest, LayerColorDrawsItsColourWithItsOwnOpacity)
{
    RecordingRenderer renderer;
    Director::getInstance()->setRenderer(&renderer);
    runScene();
    LayerColor* layer = LayerColor::create(Color4B(163, 195, 49, 255));
    layer->setAnchorPoint({0, 0});
    scene->addChild(layer, -100);
    layer->setOpacity(64);
    stepFrames(1);
    ASSERT_EQ(renderer.solidQuads().size(), 1u);
    const auto quad = renderer.solidQuads()[0].quad;
    // The layer's opacity takes the place of the alpha it was created with, so 255 becomes 64
    // while red, green and blue stay as given.
    EXPECT_EQ(quad.color, Color4B(163, 195, 49, 64));
    EXPECT_EQ(RecordingRenderer::bounds(quad), Rect(0, 0, 1136, 640));
    // The renderer is a local variable, so the director must let go of it before the test returns.
    Director::getInstance()->setRenderer(nullptr);
}

TEST_F(NodeTest, DrawNodeRectangleIsOneSolidQuadInWorldSpace)
{
    RecordingRenderer renderer;
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect({0, 0}, {135, 90}, Color4F{1, 1, 1, 1});
    stencil->setPosition(10, 20);
    stencil->setOpacity(51);
    stencil->visit(renderer, AffineTransform::IDENTITY);
    ASSERT_EQ(renderer.quads().size(), 1u);
    EXPECT_EQ(renderer.quads()[0].texture, nullptr);
    EXPECT_EQ(RecordingRenderer::bounds(renderer.quads()[0].quad), Rect(10, 20, 135, 90));
    // A full alpha of 1.0 under a node opacity of 51 gives 51.
    EXPECT_EQ(renderer.quads()[0].quad.color, Color4B(255, 255, 255, 51));
    // Shape bounds are in the node's own space, so the position (10, 20) does not appear in them.
    EXPECT_EQ(stencil->getShapeBounds(), Rect(0, 0, 135, 90));

    // Without clearing, the rectangle's quad would be counted along with those of the polygon.
    stencil->clear();
    stencil->drawSolidPoly({{0, 0}, {10, 0}, {15, 5}, {10, 10}, {0, 10}}, Color4F{0, 0, 1, 1});
    EXPECT_EQ(stencil->getQuadCount(), 3u); // a fan of three triangles
}

TEST_F(NodeTest, VisitOfADetachedSubtreeUsesTheGivenTransform)
{
    RecordingRenderer renderer;
    RefPtr<Node> room = Node::create();
    room->addChild(LayerColor::create(Color4B(1, 2, 3, 255), 10, 10));
    AffineTransform offset;
    offset.tx = 100;
    // The room has neither parent nor scene, so the transform passed in stands where a parent's
    // would, and x = 0 lands at 100.
    room->visit(renderer, offset);
    ASSERT_EQ(renderer.quads().size(), 1u);
    EXPECT_EQ(RecordingRenderer::bounds(renderer.quads()[0].quad), Rect(100, 0, 10, 10));
}

TEST_F(NodeTest, SceneAndLayerFillTheWindowAndNodesKnowTheirScene)
{
    runScene();
    Layer* layer = Layer::create();
    Node* inner = Node::create();
    layer->addChild(inner);
    scene->addChild(layer);
    EXPECT_EQ(layer->getContentSize(), Size(1136, 640));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(inner->getScene(), scene);
    // A node with no scene above it reports null, so callers have to allow for that.
    EXPECT_EQ(Node::create()->getScene(), nullptr);
}

TEST_F(NodeTest, VisibleInTreeNeedsEveryAncestorVisible)
{
    Node* dialog = Node::create();
    Node* button = Node::create();
    dialog->addChild(button);
    EXPECT_TRUE(button->isVisibleInTree());
    dialog->setVisible(false);
    // Hiding the dialog leaves the button's own flag alone. Only the query that walks up through
    // the ancestors sees the change.
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isVisibleInTree());
}

TEST_F(NodeTest, AChildWithAParentIsNotAddedTwice)
{
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    // The second add is ignored and does not move the child. To change parents, detach the child
    // first, as the reparenting test does.
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
}

} // namespace
