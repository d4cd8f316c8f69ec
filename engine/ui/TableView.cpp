// TableView cell placement, the visible range, reuse and taps.
#include "engine/ui/TableView.h"

#include <algorithm>

namespace engine::ui {

// Places cells along the scrolling axis and keeps nodes for the ones in view. A reload caches cell
// starts and sizes from the data source, then a refresh recycles cells that left the view and
// builds those that entered it; an offset change that moves the container runs the same refresh.
// Recycled cells wait in freed_ until the data source dequeues them. A reload asked for during a
// refresh waits until it ends, because the refresh loops read the cached sizes.
TableViewCell* TableViewCell::create() { return createAutoreleased<TableViewCell>(); }

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size)
{
    TableView* table = createAutoreleased<TableView>();
    if (!table) return nullptr;
    table->setDataSource(dataSource);
    table->setContentSize(size);
    // The size is set first because the visible range is computed from it. The data source is
    // called here, before the caller has the table.
    table->reloadData();
    return table;
}

bool TableView::init()
{
    if (!ScrollView::init()) return false;
    setDirection(Direction::Vertical);
    return true;
}

TableView::~TableView() = default;

void TableView::setVerticalFillOrder(VerticalFillOrder order)
{
    fillOrder_ = order;
    // Cells get their position only when built, so a new order needs them all rebuilt.
    reloadData();
}

// Node y grows upward, so a top-down list measures from the container's top: in a container 300
// high, a cell starting at 100 and 50 high has its origin at y 150.
Vec2 TableView::cellOrigin(ssize_t idx) const
{
    const Size& inner = getInnerContainerSize();
    if (getDirection() == Direction::Horizontal) return {starts_[idx], 0};
    if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) return {0, starts_[idx]};
    return {0, inner.height - starts_[idx] - sizes_[idx].height};
}

void TableView::reloadData()
{
    if (refreshing_) {
        reloadPending_ = true;
        return;
    }
    for (TableViewCell* cell : std::vector<TableViewCell*>(used_)) recycle(cell);
    used_.clear();
    starts_.clear();
    sizes_.clear();
    ssize_t count = dataSource_ ? std::max<ssize_t>(0, dataSource_->numberOfCellsInTableView(this)) : 0;
    bool horizontal = getDirection() == Direction::Horizontal;
    float total = 0, across = 0;
    for (ssize_t i = 0; i < count; ++i) {
        Size size = dataSource_->tableCellSizeForIndex(this, i);
        starts_.push_back(total);
        sizes_.push_back(size);
        total += horizontal ? size.width : size.height;
        across = std::max(across, horizontal ? size.height : size.width);
    }
    Vec2 keep = getInnerContainerPosition();
    const Size& view = getContentSize();
    Size inner = horizontal ? Size(total, view.height) : Size(view.width, total);
    Vec2 oldMin = motion_.minOffset();
    Size oldInner = getInnerContainerSize();
    setInnerContainerSize(inner);
    // Keep the place the player scrolled to; a vertical list stays put from its top.
    if (horizontal) {
        motion_.jumpTo({keep.x, 0});
    } else if (oldInner.height > 0 && oldMin.y < 0) {
        // The bottom-left offset shifts by the change in height to hold the distance from the top:
        // with a view 100 high, growing from 300 to 400 turns the top offset -200 into -300.
        motion_.jumpTo({0, keep.y - (getInnerContainerSize().height - oldInner.height)});
    }
    // The base version moves the container without this class's refresh and scroll notice;
    // refreshCells() follows even when the position is unchanged.
    ScrollView::applyOffset();
    refreshCells();
}

TableViewCell* TableView::dequeueCell()
{
    if (freed_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = freed_.front();
    freed_.erase(freed_.begin());
    // The caller gets it as if just created: owned by the pool until added.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const
{
    for (TableViewCell* cell : used_)
        if (cell->getIdx() == idx) return cell;
    return nullptr;
}

TableViewCell* TableView::cellAtWorldPoint(const Vec2& worldPoint) const
{
    Vec2 local = inner_->convertToNodeSpace(worldPoint);
    for (TableViewCell* cell : used_) {
        ssize_t i = cell->getIdx();
        if (i < 0 || i >= ssize_t(sizes_.size())) continue;
        if (Rect(cellOrigin(i), sizes_[i]).containsPoint(local)) return cell;
    }
    return nullptr;
}

// The delegate runs first, while the cell still has its index and parent. The local reference then
// keeps the cell alive when the container lets go of it.
void TableView::recycle(TableViewCell* cell)
{
    RefPtr<TableViewCell> keep(cell);
    if (delegate_) delegate_->tableCellWillRecycle(this, cell);
    used_.erase(std::remove(used_.begin(), used_.end(), cell), used_.end());
    inner_->removeChild(cell, false);
    cell->reset();
    freed_.push_back(keep);
}

void TableView::updateCellAtIndex(ssize_t idx)
{
    if (!dataSource_ || idx < 0 || idx >= ssize_t(sizes_.size())) return;
    // Recycling first lets the data source dequeue this same cell.
    if (TableViewCell* old = cellAtIndex(idx)) recycle(old);
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    // The slot stays empty, and the next refresh asks again if it is in view.
    if (!cell) return;
    cell->setIdx(idx);
    cell->setAnchorPoint({0, 0});
    cell->setIgnoreAnchorPointForPosition(false);
    cell->setPosition(cellOrigin(idx));
    if (cell->getParent() != inner_) inner_->addChild(cell);
    used_.push_back(cell);
}

void TableView::refreshCells()
{
    if (refreshing_) return;
    refreshing_ = true;
    RefPtr<TableView> keep(this);
    refreshVisibleCells();
    refreshing_ = false;
    if (reloadPending_) {
        reloadPending_ = false;
        reloadData();
    }
}

void TableView::refreshVisibleCells()
{
    if (!dataSource_ || sizes_.empty()) {
        for (TableViewCell* cell : std::vector<TableViewCell*>(used_)) recycle(cell);
        return;
    }
    // The view's rectangle in the container's space.
    Vec2 offset = getInnerContainerPosition();
    // An offset of y -200 in a view 100 high shows container y 200 to 300.
    Rect visible(-offset.x, -offset.y, getContentSize().width, getContentSize().height);
    // Leaving cells go back first so that the build loop below can reuse them; recycle() erases
    // from used_, hence the copy.
    for (TableViewCell* cell : std::vector<TableViewCell*>(used_)) {
        ssize_t i = cell->getIdx();
        bool inRange = i >= 0 && i < ssize_t(sizes_.size());
        Rect r = inRange ? Rect(cellOrigin(i), sizes_[i]) : Rect();
        bool shown = inRange && r.getMaxX() > visible.getMinX() && r.getMinX() < visible.getMaxX() &&
                     r.getMaxY() > visible.getMinY() && r.getMinY() < visible.getMaxY();
        if (!shown) recycle(cell);
    }
    for (ssize_t i = 0; i < ssize_t(sizes_.size()); ++i) {
        Rect r(cellOrigin(i), sizes_[i]);
        // The comparisons are strict: a cell that only touches the view's edge is not built.
        bool shown = r.getMaxX() > visible.getMinX() && r.getMinX() < visible.getMaxX() &&
                     r.getMaxY() > visible.getMinY() && r.getMinY() < visible.getMaxY();
        if (shown && !cellAtIndex(i)) updateCellAtIndex(i);
    }
}

void TableView::applyOffset()
{
    Vec2 before = getInnerContainerPosition();
    ScrollView::applyOffset();
    // Without a real move there is nothing to rebuild and no notice to send.
    if (getInnerContainerPosition() == before) return;
    refreshCells();
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void TableView::setContentOffset(const Vec2& offset, bool animated)
{
    if (animated) scrollToOffset(offset, 0.3f);
    else setInnerContainerPosition(offset);
}

bool TableView::onTouchBegan(Touch* touch, Event* event)
{
    ownTouch_ = true;
    return ScrollView::onTouchBegan(touch, event);
}

void TableView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch)
{
    // A child took this touch, so its release must not count as a tap on a cell.
    if (type == TouchEventType::BEGAN) ownTouch_ = false;
    ScrollView::interceptTouchEvent(type, sender, touch);
}

void TableView::handleRelease(const Vec2& location)
{
    RefPtr<TableView> keep(this); // the delegate may close the panel holding the table
    // Read before the base handles the release and can change these flags.
    bool tap = pressed_ && !dragging_;
    ScrollView::handleRelease(location);
    // Only a tap on the table itself touches a cell; a widget in the cell acts on its own.
    if (tap && ownTouch_ && delegate_)
        if (TableViewCell* cell = cellAtWorldPoint(location)) delegate_->tableCellTouched(this, cell);
}

} // namespace engine::ui
