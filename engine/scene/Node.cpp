// Node tree, transforms, cascading opacity and colour, and the bridges to actions and timers.
#include "engine/scene/Node.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
// Keeps a tree of nodes in which a parent holds a reference to each child and sorts its children
// by z order. Opacity and colour are pushed down the tree when they change and stored as displayed
// values, while transforms are worked out from the parent chain on request. The enter and exit
// hooks walk the same tree and resume or pause each node's timers, actions and listeners. This
// counter is shared by all nodes and stamps each insertion.
unsigned long nextOrderOfArrival = 1;
} // namespace

// Takes the services from the director once. Later calls and the destructor go through these
// members, so a node keeps to the set it was created with.
Node::Node()
{
    Director* director = Director::getInstance();
    scheduler_ = director->getScheduler();
    actionManager_ = director->getActionManager();
    eventDispatcher_ = director->getEventDispatcher();
}

Node* Node::create()
{
    return createAutoreleased<Node>();
}

bool Node::init()
{
    return true;
}

Node::~Node()
{
    // A child may outlive this node if someone else holds a reference, so its parent pointer is
    // cleared before the release. No exit hooks run here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // The services hold entries under this node's address, and the update callback captures it, so
    // these must go before the memory does.
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(this);
    eventDispatcher_->removeEventListenersForTarget(this);
}

// ---- children ----

void Node::addChild(Node* child)
{
    // The null checks only protect the reads in the argument list; the three-argument overload
    // rejects a null child.
    addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (!child || child == this) return;
    if (child->parent_) {
        log("Node::addChild: the child already has a parent");
        return;
    }
    // This is the tree's own reference, given back by detachChild or by the parent's destructor.
    child->retain();
    child->parent_ = this;
    child->tag_ = tag;
    insertChild(child, localZOrder);
    // The displayed values depend on the parent and are derived again here: under a cascading
    // parent shown at 128, a child with opacity 200 is shown at 100. 255 and white leave the
    // child's own values unchanged.
    child->updateDisplayedOpacity(cascadeOpacityEnabled_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColorEnabled_ ? displayedColor_ : Color3B::WHITE);
    if (running_) {
        child->onEnter();
        // Under a scene still fading in, the hook comes with the scene's at the end of the fade.
        if (enterTransitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int localZOrder)
{
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    // upper_bound places the child after its equals, so siblings with the same z draw in order of
    // insertion: a new 0 among -1, 0, 0, 2 goes just before the 2. The search relies on children_
    // being sorted already.
    auto position = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                     [](int z, const Node* n) { return z < n->localZOrder_; });
    children_.insert(position, child);
}

void Node::detachChild(Node* child, bool cleanup)
{
    // Keeps the child alive to the end of this method, even if a hook or the release below drops
    // the last other reference.
    RefPtr<Node> guard(child);
    // The hooks run while the child is still attached, so they can reach the parent and the scene.
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // Looked up only after the hooks, because they may have changed children_ and made an earlier
    // iterator invalid.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return; // a hook removed it already
    children_.erase(it);
    child->parent_ = nullptr;
    // Without a parent the child goes back to showing its own opacity and colour.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::WHITE);
    child->release();
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    std::vector<Node*> children = children_;
    for (Node* child : children) {
        if (child->parent_ == this) detachChild(child, cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

Scene* Node::getScene() const
{
    const Node* node = this;
    while (node->parent_) node = node->parent_;
    // The root may be this node itself. The cast gives nullptr when the root is not a Scene, as in
    // a detached subtree.
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

void Node::reorderChild(Node* child, int localZOrder)
{
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    // The child gets a new arrival stamp and goes behind its equals in the list, so setting the
    // same z again still moves it above those siblings. The parent's reference is carried over, so
    // nothing is retained or released.
    insertChild(child, localZOrder);
}

void Node::setLocalZOrder(int localZOrder)
{
    // An attached node has to be moved by its parent to keep children_ sorted. A detached one just
    // stores the value, which addChild without a z order picks up later.
    if (parent_) {
        parent_->reorderChild(this, localZOrder);
    } else {
        localZOrder_ = localZOrder;
    }
}

// ---- geometry ----

void Node::setPosition(const Vec2& position)
{
    position_ = position;
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    anchorPoint_ = anchor;
}

Vec2 Node::getAnchorPointInPoints() const
{
    const Size& size = getContentSize();
    // The anchor is a fraction of the content size: (0.5, 0.5) of 200 by 100 is (100, 50).
    return {anchorPoint_.x * size.width, anchorPoint_.y * size.height};
}

void Node::setContentSize(const Size& size)
{
    contentSize_ = size;
}

void Node::setScale(float scale)
{
    scaleX_ = scaleY_ = scale;
}

void Node::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX)
{
    scaleX_ = scaleX;
}

void Node::setScaleY(float scaleY)
{
    scaleY_ = scaleY;
}

void Node::setRotation(float degrees)
{
    rotation_ = degrees;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    ignoreAnchorPointForPosition_ = ignore;
}

void Node::setVisible(bool visible)
{
    visible_ = visible;
}

bool Node::isVisibleInTree() const
{
    for (const Node* node = this; node; node = node->parent_) {
        if (!node->visible_) return false;
    }
    return true;
}

// ---- opacity and colour ----

void Node::setOpacity(uint8_t opacity)
{
    realOpacity_ = opacity;
    updateCascadeOpacity();
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    // The parent's displayed opacity already includes its own ancestors, so looking one level up
    // is enough.
    if (parent_ && parent_->isCascadeOpacityEnabled()) parentOpacity = parent_->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The product is computed as int and cannot overflow: 128 under 128 gives 16384 / 255, cut to
    // 64. A parent value of 255 returns the node's own opacity exactly.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    if (cascadeOpacityEnabled_) {
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (cascadeOpacityEnabled_ == enabled) return;
    cascadeOpacityEnabled_ = enabled;
    if (enabled) {
        // The flag is already set, so this recomputes the node and carries the result into its
        // children.
        updateCascadeOpacity();
    } else {
        // Children drop this node's share and return to their own opacity; each passes that on if
        // it cascades itself.
        for (Node* child : children_) child->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const Color3B& color)
{
    realColor_ = color;
    updateCascadeColor();
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B::WHITE;
    if (parent_ && parent_->isCascadeColorEnabled()) parentColor = parent_->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    // Each channel scales like opacity, so white changes nothing and a parent channel of 0 blacks
    // out that channel below it.
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255);
    if (cascadeColorEnabled_) {
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
    }
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (cascadeColorEnabled_ == enabled) return;
    cascadeColorEnabled_ = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        for (Node* child : children_) child->updateDisplayedColor(Color3B::WHITE);
    }
}

// ---- transforms ----

AffineTransform Node::getNodeToParentTransform() const
{
    float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    float cosine = std::cos(radians), sine = std::sin(radians);
    AffineTransform t;
    // Clockwise rotation in a y-up space, applied after the scale.
    t.a = cosine * scaleX_;
    // At 90 degrees and scale 1, a is 0 and b is -1, so the node's x axis points down in the
    // parent, which is clockwise.
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    Vec2 anchor = getAnchorPointInPoints();
    Vec2 origin = position_;
    // Shifting by the anchor makes the position name the bottom-left corner of an unscaled,
    // unrotated node, while the anchor remains the pivot.
    if (ignoreAnchorPointForPosition_) origin += anchor;
    // The translation is chosen so that the anchor lands on origin. With an anchor of (50, 25),
    // scale 2 and origin (200, 200), it is (100, 150), and the anchor maps to 2 * 50 + 100 = 200
    // and 2 * 25 + 150 = 200.
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const
{
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so the node's own transform applies first and the root's
    // last. Nothing is cached, so the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // The AR variants count from the anchor instead of the bottom-left corner: local (50, 25) in a
    // 100 by 50 node anchored at its centre becomes (0, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const
{
    const Size& size = getContentSize();
    // The box is in the parent's space and covers this node's content size, not its children.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, size.width, size.height));
}

// ---- actions ----

Action* Node::runAction(Action* action)
{
    // An action given to a node that is not running is added paused, and the resume in onEnter
    // starts it.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAction(Action* action)
{
    actionManager_->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    actionManager_->removeActionByTag(tag, this);
}

void Node::stopAllActions()
{
    actionManager_->removeAllActionsFromTarget(this);
}

Action* Node::getActionByTag(int tag) const
{
    return actionManager_->getActionByTag(tag, const_cast<Node*>(this));
}

std::size_t Node::getNumberOfRunningActions() const
{
    return actionManager_->getNumberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// ---- timers ----

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    // The callback holds a plain pointer to the node, which is why the destructor unschedules it.
    // Like actions, it starts paused outside a running tree.
    scheduler_->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate()
{
    scheduler_->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key)
{
    schedule(callback, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key)
{
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                    float delay, const std::string& key)
{
    scheduler_->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key)
{
    // Zero repeats after the first call means the callback runs once, when the delay has passed.
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key)
{
    scheduler_->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    return scheduler_->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks()
{
    scheduler_->unscheduleAllForTarget(this);
}

void Node::pause()
{
    scheduler_->pauseTarget(this);
    actionManager_->pauseTarget(this);
    eventDispatcher_->pauseEventListenersForTarget(this);
}

void Node::resume()
{
    scheduler_->resumeTarget(this);
    actionManager_->resumeTarget(this);
    eventDispatcher_->resumeEventListenersForTarget(this);
}

// ---- hooks ----

void Node::onEnter()
{
    // Set before the children are entered, so that a child added by one of their hooks is entered
    // at once by addChild.
    running_ = true;
    // Cleared on each entry, so addChild holds back the finish hook until
    // onEnterTransitionDidFinish has reached this node.
    enterTransitionFinished_ = false;
    resume();
    // Hooks may add or remove children, so the walk uses a copy whose references keep each child
    // alive.
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& child : children) {
        // Skips a child that an earlier hook took away, and one it removed and added again, which
        // addChild has already entered.
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish()
{
    // Set before the walk: a child added by a hook is missing from the copy and gets its finish
    // hook from addChild instead.
    enterTransitionFinished_ = true;
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& child : children) {
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

// Announces the exit through the subtree while the nodes are still running; the stopping is left
// to onExit.
void Node::onExitTransitionDidStart()
{
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& child : children) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    }
}

void Node::onExit()
{
    // Timers and actions are paused, not removed, so a node that is entered again carries on where
    // it stopped. Dropping them is cleanup's task.
    pause();
    running_ = false;
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& child : children) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup()
{
    // Removes actions and timers through the whole subtree, running or not. Event listeners are
    // not touched here; the destructor removes those.
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& child : children) child->cleanup();
}

// ---- drawing ----

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    // A hidden node hides its whole subtree, whatever the children's own flags say.
    if (!visible_) return;
    AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
    std::size_t i = 0;
    // The list is sorted, so children with a negative z come first and are drawn behind the node.
    // With z orders -1, 0 and 3 the order is -1, the node itself, 0, 3; the index carries on into
    // the second loop.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, toWorld);
    draw(renderer, toWorld);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, toWorld);
}

} // namespace engine
