// PageView page placement, turn decisions and turning events.
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Shows equally sized pages in a row inside the scrolling container and turns between them. Page i
// is in view at offset -i times the view width, and current_ holds the page being shown or turned
// to. Drags, scrollToPage and jumpToPage lead to turnTo, which moves the shared motion_; update
// then notices when an animated turn has come to rest and sends the settled event.
PageView* PageView::create() { return createAutoreleased<PageView>(); }

bool PageView::init()
{
    if (!ScrollView::init()) return false;
    setDirection(Direction::Horizontal);
    setBounceEnabled(true);
    return true;
}

void PageView::addPage(Widget* page) { insertPage(page, getPageCount()); }

void PageView::insertPage(Widget* page, int index)
{
    if (!page || std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
    index = std::clamp(index, 0, getPageCount());
    pages_.insert(pages_.begin() + index, page);
    inner_->addChild(page);
    layoutPages();
}

void PageView::removePage(Widget* page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    pages_.erase(it);
    inner_->removeChild(page);
    // Removing the last of three pages while it is shown moves current_ from 2 to 1; the inner max
    // keeps the range valid when none are left.
    current_ = std::clamp(current_, 0, std::max(0, getPageCount() - 1));
    layoutPages();
}

void PageView::removePageAtIndex(int index)
{
    if (Widget* page = getPage(index)) removePage(page);
}

void PageView::removeAllPages()
{
    for (Widget* page : pages_) inner_->removeChild(page);
    pages_.clear();
    current_ = 0;
    layoutPages();
}

Widget* PageView::getPage(int index) const
{
    return index >= 0 && index < getPageCount() ? pages_[index] : nullptr;
}

void PageView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    if (inner_) layoutPages();
}

void PageView::layoutPages()
{
    const Size& size = getContentSize();
    for (int i = 0; i < getPageCount(); ++i) {
        Widget* page = pages_[i];
        page->setAnchorPoint({0, 0});
        page->setPosition(i * size.width, 0);
        page->setContentSize(size);
    }
    // Resizing the container resets its offset, so the jump to the current page must follow: with
    // 300-wide pages and current_ 2 it lands at -600.
    setInnerContainerSize({size.width * std::max(1, getPageCount()), size.height});
    motion_.jumpTo({-current_ * size.width, 0});
    applyOffset();
}

void PageView::scrollToPage(int index) { turnTo(index, true); }
void PageView::jumpToPage(int index) { turnTo(index, false); }

void PageView::turnTo(int index, bool animated)
{
    if (pages_.empty()) return;
    index = std::clamp(index, 0, getPageCount() - 1);
    // Compared before current_ changes; a clamped turn past the last page gives NONE and just
    // settles back.
    direction_ = index > current_ ? TurnDirection::FORWARD
                 : index < current_ ? TurnDirection::BACKWARD : TurnDirection::NONE;
    current_ = index;
    Vec2 target(-index * getContentSize().width, 0);
    if (!animated) {
        motion_.jumpTo(target);
        applyOffset();
        settled_ = true;
        turning_ = false;
        return;
    }
    motion_.scrollTo(target, kTurnSeconds);
    settled_ = false;
    turning_ = true;
    dispatchTurning();
}

void PageView::handleRelease(const Vec2& location)
{
    if (!pressed_) return;
    bool wasDragging = dragging_;
    pressed_ = dragging_ = false;
    // May start a bounce or a glide; after a drag, turnTo below replaces either with the page
    // turn.
    motion_.endDrag();
    if (!wasDragging || pages_.empty()) {
        // A tap: nothing turns, but a bounce back still runs.
        if (motion_.isOutOfRange()) turnTo(current_, true);
        return;
    }
    float width = getContentSize().width;
    float moved = location.x - pressLocation_.x;
    int target = current_;
    // On a 300-wide view a net drag of more than 60 points turns the page; moving back before the
    // release undoes it.
    if (moved < -width / 5) target = current_ + 1;
    else if (moved > width / 5) target = current_ - 1;
    turnTo(target, true);
}

void PageView::update(float dt)
{
    ScrollView::update(dt);
    if (turning_ && !motion_.isMoving()) {
        // Cleared before the event goes out, so a callback may start another turn without having
        // its flags overwritten.
        turning_ = false;
        settled_ = true;
        dispatchTurning();
    }
}

void PageView::dispatchTurning()
{
    if (pageCallback_) pageCallback_(this, EventType::TURNING);
}

} // namespace engine::ui
