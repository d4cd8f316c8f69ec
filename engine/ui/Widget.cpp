// Widget touch routing, lookups, protected children and clipped drawing.
#include "engine/ui/Widget.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"

#include <algorithm>

namespace engine::ui {

// Gives scene nodes touch presses, tag and name lookups, clipping and a second list of protected
// children. While touch is enabled, a dispatcher listener forwards each touch to the onTouch
// methods; these update the highlight, tell the widget ancestors through propagateTouchEvent and
// then run the stored callbacks. An ancestor may call cancelPress during that walk, which turns
// the release into a cancel. Protected children are absent from getChildren, so entering, leaving,
// opacity, colour and drawing are passed on to them by hand here.
Widget* Widget::create() { return createAutoreleased<Widget>(); }

bool Widget::init()
{
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

Widget::~Widget()
{
    // The listener's lambdas hold a raw pointer to this widget, so the dispatcher must not keep
    // the listener once the widget is gone.
    if (touchListener_ && touchListener_->isRegistered())
        if (EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->removeEventListener(touchListener_);
}

void Widget::setTouchEnabled(bool enabled)
{
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    updateListener();
}

void Widget::setSwallowTouches(bool swallow)
{
    swallowTouches_ = swallow;
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

void Widget::updateListener()
{
    // Without a dispatcher nothing is created and touchEnabled_ just stays set; onEnter calls this
    // again, so the listener can still be made then. Testing touchListener_ as well keeps repeated
    // calls from registering twice.
    EventDispatcher* dispatcher = getEventDispatcher();
    if (!dispatcher) return;
    if (touchEnabled_ && !touchListener_) {
        touchListener_ = EventListenerTouchOneByOne::create();
        touchListener_->setSwallowTouches(swallowTouches_);
        touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
    } else if (!touchEnabled_ && touchListener_) {
        dispatcher->removeEventListener(touchListener_);
        touchListener_ = nullptr;
        highlighted_ = false;
    }
}

void Widget::setEnabled(bool enabled)
{
    enabled_ = enabled;
    // The look follows the enabled state here, but setBright can change it afterwards on its own.
    // onTouchBegan checks enabled_ and not bright_.
    bright_ = enabled;
    onPressStateChanged();
}

void Widget::setBright(bool bright)
{
    bright_ = bright;
    onPressStateChanged();
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    onPressStateChanged();
}

bool Widget::hitTest(const Vec2& worldPoint) const
{
    Vec2 local = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    // The point is compared in local space, so the widget's own transform is already undone. All
    // four edges count as inside: in a 100 by 40 widget (100, 40) hits and (101, 40) misses.
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

bool Widget::isAncestorsVisible() const
{
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const
{
    for (Node* node = getParent(); node; node = node->getParent()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->isClippingEnabled() && !widget->hitTest(worldPoint)) return false;
    }
    return true;
}

void Widget::setContentSize(const Size& size)
{
    // The comparison must come before Node::setContentSize overwrites the old size. Setting an
    // equal size therefore triggers neither onSizeChanged nor a parent layout.
    bool changed = size != getContentSize();
    Node::setContentSize(size);
    if (changed) {
        onSizeChanged();
        if (auto* layout = dynamic_cast<Layout*>(getParent())) layout->requestDoLayout();
    }
}

void Widget::setLayoutParameter(const LayoutParameter& parameter)
{
    layoutParameter_ = parameter;
    if (auto* layout = dynamic_cast<Layout*>(getParent())) layout->requestDoLayout();
}

Widget* Widget::seekWidgetByTag(int tag)
{
    if (getTag() == tag) return this;
    // A child that is not a widget is skipped together with its whole subtree, so a widget below a
    // plain node is not found from here. Protected children are not searched either.
    for (Node* child : getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child))
            if (Widget* found = widget->seekWidgetByTag(tag)) return found;
    return nullptr;
}

Widget* Widget::seekWidgetByName(const std::string& name)
{
    if (getName() == name) return this;
    for (Node* child : getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child))
            if (Widget* found = widget->seekWidgetByName(name)) return found;
    return nullptr;
}

Widget* Widget::getWidgetParent() const
{
    for (Node* node = getParent(); node; node = node->getParent())
        if (auto* widget = dynamic_cast<Widget*>(node)) return widget;
    return nullptr;
}

void Widget::addProtectedChild(Node* child, int localZOrder, int tag)
{
    if (!child) return;
    child->setLocalZOrder(localZOrder);
    if (tag != INVALID_TAG) child->setTag(tag);
    // The list stays sorted by z order, and upper_bound places a newcomer after its equals: adding
    // order 0 to 0, 0, 5 puts it third. Changing a child's z order later does not move it in this
    // list.
    auto at = std::upper_bound(protectedChildren_.begin(), protectedChildren_.end(), localZOrder,
                               [](int z, const RefPtr<Node>& n) { return z < n->getLocalZOrder(); });
    protectedChildren_.insert(at, child);
    child->updateDisplayedOpacity(getDisplayedOpacity());
    child->updateDisplayedColor(getDisplayedColor());
    // A child added while the widget is already running has missed the widget's onEnter, so it
    // gets both enter calls at once.
    if (isRunning()) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Widget::removeProtectedChild(Node* child)
{
    auto it = std::find_if(protectedChildren_.begin(), protectedChildren_.end(),
                           [child](const RefPtr<Node>& n) { return n.get() == child; });
    if (it == protectedChildren_.end()) return;
    // The list may hold the last reference, so this one keeps the child alive through its exit
    // calls and cleanup after the erase.
    RefPtr<Node> keep = *it;
    protectedChildren_.erase(it);
    if (isRunning()) {
        keep->onExitTransitionDidStart();
        keep->onExit();
    }
    keep->cleanup();
}

Node* Widget::getProtectedChildByTag(int tag) const
{
    for (const auto& child : protectedChildren_)
        if (child->getTag() == tag) return child.get();
    return nullptr;
}

void Widget::onEnter()
{
    updateListener();
    Node::onEnter();
    for (const auto& child : protectedChildren_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Widget::onExit()
{
    // Protected children leave before the widget itself does, the reverse of onEnter, where
    // Node::onEnter runs first.
    for (const auto& child : protectedChildren_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    highlighted_ = false;
    Node::onExit();
}

void Widget::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The base call has to come first: the loop hands on this widget's displayed opacity, which
    // must already include the new parent value.
    Node::updateDisplayedOpacity(parentOpacity);
    for (const auto& child : protectedChildren_) child->updateDisplayedOpacity(getDisplayedOpacity());
}

void Widget::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    for (const auto& child : protectedChildren_) child->updateDisplayedColor(getDisplayedColor());
}

Color4B Widget::drawColor() const { return Color4B(getDisplayedColor(), getDisplayedOpacity()); }

void Widget::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (!isVisible()) return;
    AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
    if (clippingEnabled_) {
        const Size& size = getContentSize();
        renderer.pushClip(toWorld.applyToRect(Rect(0, 0, size.width, size.height)));
    }
    const auto& children = getChildren();
    std::size_t i = 0;
    // Stops at the first child whose z order is not negative, so it relies on the children being
    // sorted. With orders -1, 0 and 3, the first is drawn beneath the widget's own picture; i then
    // carries on, and 0 and 3 are drawn above the protected children.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) children[i]->visit(renderer, toWorld);
    draw(renderer, toWorld);
    for (const auto& child : protectedChildren_) child->visit(renderer, toWorld);
    for (; i < children.size(); ++i) children[i]->visit(renderer, toWorld);
    if (clippingEnabled_) renderer.popClip();
}

// Touches

bool Widget::onTouchBegan(Touch* touch, Event*)
{
    if (!touchEnabled_ || !enabled_ || !isRunning() || !isAncestorsVisible()) return false;
    Vec2 location = touch->getLocation();
    if (!hitTest(location) || !isClippingParentContainsPoint(location)) return false;
    touchBeganPosition_ = touchMovePosition_ = touchEndPosition_ = location;
    // A cancelled press lasts only until the next touch begins; without this reset later presses
    // could never end in a click.
    pressCancelled_ = false;
    setHighlighted(true);
    // Ancestors and callbacks may release this widget, so the local reference keeps it alive until
    // the method returns.
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*)
{
    touchMovePosition_ = touch->getLocation();
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::MOVED, this, touch);
    // Evaluated after the ancestors have heard the move, so a cancelPress made by one of them
    // already counts here. Otherwise the highlight follows the finger: off when it leaves, on
    // again when it returns.
    setHighlighted(!pressCancelled_ && hitTest(touchMovePosition_));
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*)
{
    touchEndPosition_ = touch->getLocation();
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Also read after the ancestors were told, so even a cancelPress during ENDED sends the
    // release to cancelUpEvent. It is settled before the widget's own callbacks run, which may
    // move or resize the widget.
    bool inside = !pressCancelled_ && hitTest(touchEndPosition_);
    setHighlighted(false);
    if (inside) releaseUpEvent();
    else cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event*)
{
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::cancelPress()
{
    // The touch stays with this widget and its moves are still reported; the flag only blocks the
    // highlight and the click.
    pressCancelled_ = true;
    setHighlighted(false);
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch)
{
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(type, sender, touch);
        // Climbs one widget ancestor at a time, nearest first, while sender remains the widget
        // that was touched.
        parent->propagateTouchEvent(type, sender, touch);
    }
}

void Widget::pushDownEvent()
{
    if (touchCallback_) touchCallback_(this, TouchEventType::BEGAN);
}

void Widget::moveEvent()
{
    if (touchCallback_) touchCallback_(this, TouchEventType::MOVED);
}

void Widget::releaseUpEvent()
{
    // Copies: a handler may replace the callbacks or drop the widget.
    ccWidgetTouchCallback touch = touchCallback_;
    ccWidgetClickCallback click = clickCallback_;
    if (touch) touch(this, TouchEventType::ENDED);
    if (click) click(this);
}

void Widget::cancelUpEvent()
{
    if (touchCallback_) touchCallback_(this, TouchEventType::CANCELED);
}

} // namespace engine::ui
