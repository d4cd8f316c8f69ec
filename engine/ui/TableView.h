// A scrolling list of cells built on demand by a data source, with cell reuse and taps.
#pragma once

#include "engine/ui/ScrollView.h"

#include <vector>

namespace engine::ui {

class TableView;

// One row (or column) of a table; games derive their cells from it.
class TableViewCell : public Node {
public:
    static TableViewCell* create();
    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t idx) { idx_ = idx; }
    // Called when the cell goes back to the reuse queue.
    virtual void reset() { idx_ = -1; }

private:
    ssize_t idx_ = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* table) { return Size::ZERO; }
    // Ask the table for a reusable cell with dequeueCell() before making a new one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
    virtual void scrollViewDidScroll(TableView* table) {}
};

// Vertical tables put cell 0 at the top (or at the bottom, BOTTOM_UP); horizontal tables
// put it at the left. Only the cells in view exist; the others wait in a reuse queue. The
// data source and the delegate are not retained.
class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    static TableView* create(TableViewDataSource* dataSource, const Size& size);
    bool init() override;
    ~TableView() override;

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDelegate* getDelegate() const { return delegate_; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Asks the data source again for the count and sizes and rebuilds the visible cells,
    // keeping the offset where it is still valid.
    void reloadData();
    TableViewCell* dequeueCell();
    // The visible cell of an index, nullptr when it is not in view.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    void updateCellAtIndex(ssize_t idx);
    // The cell under a world point, nullptr when none.
    TableViewCell* cellAtWorldPoint(const Vec2& worldPoint) const;

    // The inner container's bottom-left corner in the view.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const { return getInnerContainerPosition(); }

    bool onTouchBegan(Touch* touch, Event* event) override;

protected:
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void applyOffset() override;
    void handleRelease(const Vec2& location) override;

private:
    Vec2 cellOrigin(ssize_t idx) const;
    void refreshCells();
    void refreshVisibleCells();
    void recycle(TableViewCell* cell);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TOP_DOWN;
    std::vector<float> starts_; // cell start along the scrolling axis, in order of index
    std::vector<Size> sizes_;
    std::vector<TableViewCell*> used_;  // children of the inner container
    std::vector<RefPtr<TableViewCell>> freed_;
    bool ownTouch_ = false;
    bool refreshing_ = false;     // building cells: a reload asked for now runs afterwards
    bool reloadPending_ = false;
};

} // namespace engine::ui
