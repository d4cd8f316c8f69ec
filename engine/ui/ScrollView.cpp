// ScrollView touch tracking, offsets and scroll events.
#include "engine/ui/ScrollView.h"

#include "engine/events/Touch.h"

#include <cmath>

namespace engine::ui {

// Joins touches, a ScrollMotion and the inner container into a scrolling view. Children added by
// callers go into inner_, and motion_ decides where that container sits. Touches, jumps, scrolls
// and per-frame updates change motion_ first and then call applyOffset, which moves inner_ and
// sends the scroll events. Touches arrive either on the view itself or through
// interceptTouchEvent, and both paths share the same press, move and release handlers.
ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

bool ScrollView::init()
{
    if (!Layout::init()) return false;
    inner_ = Layout::create();
    // Calls the base version because this class's own addChild forwards to inner_, which would
    // then be added to itself.
    Layout::addChild(inner_, 0, -1);
    setClippingEnabled(true);
    setTouchEnabled(true);
    motion_.setSizes(getContentSize(), getContentSize());
    return true;
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::setDirection(Direction direction)
{
    motion_.setDirection(direction);
    // Jumping to the present offset clamps it again under the new direction and stops any motion.
    motion_.jumpTo(motion_.getOffset());
    applyOffset();
}

void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    if (!inner_) return;
    Size inner = inner_->getContentSize();
    setInnerContainerSize(inner);
}

void ScrollView::setInnerContainerSize(const Size& size)
{
    const Size& view = getContentSize();
    // The container is never smaller than the view: for a 300 by 400 view, 200 by 1000 becomes 300
    // by 1000. The jump below then starts at y -600, which shows the top.
    Size inner(std::max(size.width, view.width), std::max(size.height, view.height));
    inner_->setContentSize(inner);
    motion_.setSizes(view, inner);
    motion_.jumpTo({0, view.height - inner.height});
    applyOffset();
}

void ScrollView::setInnerContainerPosition(const Vec2& position)
{
    motion_.jumpTo(position);
    applyOffset();
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) { inner_->addChild(child, localZOrder, tag); }
void ScrollView::removeChild(Node* child, bool cleanup)
{
    if (child == inner_) return;
    inner_->removeChild(child, cleanup);
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { inner_->removeAllChildrenWithCleanup(cleanup); }

// y points up and the offset is the container's lower-left corner, so the top shows at the lowest
// y and the bottom at 0.
void ScrollView::jumpToTop() { setInnerContainerPosition({motion_.getOffset().x, motion_.minOffset().y}); }
void ScrollView::jumpToBottom() { setInnerContainerPosition({motion_.getOffset().x, 0}); }
void ScrollView::jumpToLeft() { setInnerContainerPosition({0, motion_.getOffset().y}); }
void ScrollView::jumpToRight() { setInnerContainerPosition({motion_.minOffset().x, motion_.getOffset().y}); }

void ScrollView::jumpToPercentVertical(float percent)
{
    // 0 percent is the top and 100 the bottom: with a minimum y of -600, 25 percent gives -450.
    setInnerContainerPosition({motion_.getOffset().x, motion_.minOffset().y * (1 - percent / 100)});
}

void ScrollView::jumpToPercentHorizontal(float percent)
{
    setInnerContainerPosition({motion_.minOffset().x * percent / 100, motion_.getOffset().y});
}

void ScrollView::scrollToOffset(Vec2 offset, float seconds)
{
    motion_.scrollTo(offset, seconds);
    // Matters when seconds is 0 or less, as the offset has then already jumped; otherwise update
    // moves it.
    applyOffset();
}

void ScrollView::scrollToTop(float seconds, bool) { scrollToOffset({motion_.getOffset().x, motion_.minOffset().y}, seconds); }
void ScrollView::scrollToBottom(float seconds, bool) { scrollToOffset({motion_.getOffset().x, 0}, seconds); }
void ScrollView::scrollToLeft(float seconds, bool) { scrollToOffset({0, motion_.getOffset().y}, seconds); }
void ScrollView::scrollToRight(float seconds, bool) { scrollToOffset({motion_.minOffset().x, motion_.getOffset().y}, seconds); }

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool)
{
    scrollToOffset({motion_.getOffset().x, motion_.minOffset().y * (1 - percent / 100)}, seconds);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool)
{
    scrollToOffset({motion_.minOffset().x * percent / 100, motion_.getOffset().y}, seconds);
}

void ScrollView::update(float dt)
{
    if (!dragging_ && motion_.update(dt)) applyOffset();
}

void ScrollView::applyOffset()
{
    Vec2 before = inner_->getPosition();
    Vec2 now = motion_.getOffset();
    if (before == now) return;
    inner_->setPosition(now);
    dispatchScrollEvent(EventType::SCROLLING);
    Vec2 lo = motion_.minOffset();
    Direction d = motion_.getDirection();
    bool vertical = d != Direction::Horizontal, horizontal = d != Direction::Vertical;
    // Edge events need a crossing: going from -580 to -600 with lo.y at -600 sends the top event
    // once, and staying there sends no more.
    if (vertical && now.y <= lo.y && before.y > lo.y) dispatchScrollEvent(EventType::SCROLL_TO_TOP);
    if (vertical && now.y >= 0 && before.y < 0) dispatchScrollEvent(EventType::SCROLL_TO_BOTTOM);
    if (horizontal && now.x >= 0 && before.x < 0) dispatchScrollEvent(EventType::SCROLL_TO_LEFT);
    if (horizontal && now.x <= lo.x && before.x > lo.x) dispatchScrollEvent(EventType::SCROLL_TO_RIGHT);
}

void ScrollView::dispatchScrollEvent(EventType type)
{
    if (scrollCallback_) scrollCallback_(this, type);
}

// Touches

void ScrollView::handlePress(const Vec2& location)
{
    // A press stops any motion at once, but becomes a drag only after handleMove has seen enough
    // movement.
    pressed_ = true;
    dragging_ = false;
    pressLocation_ = lastLocation_ = location;
    motion_.beginDrag();
}

void ScrollView::handleMove(const Vec2& location, Widget* sender)
{
    if (!pressed_) return;
    Vec2 delta = location - lastLocation_;
    lastLocation_ = location;
    if (!dragging_) {
        Vec2 moved = location - pressLocation_;
        Direction d = motion_.getDirection();
        // On a view with a single scrolling axis, movement across it does not count, so a sideways
        // swipe on a vertical view starts no drag.
        float along = d == Direction::Vertical ? std::fabs(moved.y)
                      : d == Direction::Horizontal ? std::fabs(moved.x) : moved.length();
        if (along < kDragThreshold) return;
        dragging_ = true;
        if (sender) sender->cancelPress();
        delta = moved; // the distance under the threshold counts too
    }
    // Touch deltas are in world space; the container moves in the view's space.
    Vec2 local = convertToNodeSpace(location) - convertToNodeSpace(location - delta);
    // Each move is timed as one sixtieth of a second, so 5 points count as 300 points per second.
    motion_.dragBy(local, 1.0f / 60.0f);
    applyOffset();
}

void ScrollView::handleRelease(const Vec2&)
{
    if (!pressed_) return;
    pressed_ = false;
    dragging_ = false;
    motion_.endDrag();
    applyOffset();
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    RefPtr<ScrollView> keep(this);
    if (!Layout::onTouchBegan(touch, event)) return false;
    handlePress(touch->getLocation());
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    RefPtr<ScrollView> keep(this); // a handler may drop the view
    Layout::onTouchMoved(touch, event);
    handleMove(touch->getLocation(), this);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    RefPtr<ScrollView> keep(this); // a handler may drop the view
    Layout::onTouchEnded(touch, event);
    handleRelease(touch->getLocation());
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    RefPtr<ScrollView> keep(this); // a handler may drop the view
    Layout::onTouchCancelled(touch, event);
    handleRelease(touch->getLocation());
}

// Feeds a widget's touch to the same handlers, with that widget as sender so that a drag cancels
// its press. Once pressed_ is set, later events are followed to the release even if touches are
// switched off meanwhile.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch)
{
    // A view with its touches turned off does not scroll under its children either.
    if ((!isTouchEnabled() || !isEnabled()) && !pressed_) return;
    Vec2 location = touch->getLocation();
    switch (type) {
    case TouchEventType::BEGAN: handlePress(location); break;
    case TouchEventType::MOVED: handleMove(location, sender); break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED: handleRelease(location); break;
    }
}

} // namespace engine::ui
