// Card grid of one page: rows from the top, columns from the left, whole-point positions.
#include "game/editors/browser/PageLayer.h"

#include "game/editors/browser/PageLayerDataSource.h"

// Fills a page with cards by asking the data source for the grid's measures and then for a card at
// each place. The data source is a bare pointer that must outlive its use here, and setLayerIdx
// has to come before reloadData, which asks about that page.
PageLayer* PageLayer::create(PageLayerDataSource* dataSource)
{
    PageLayer* page = engine::createAutoreleased<PageLayer>();
    if (page) page->dataSource_ = dataSource;
    return page;
}

void PageLayer::reloadData()
{
    removeAllChildren();
    if (!dataSource_) return;
    const int page = layerIdx_;
    const engine::Size pageSize = dataSource_->contentSizeOfPageView(page);
    const engine::Size card = dataSource_->subViewSizeOfPageView(page);
    const int columns = dataSource_->numberOfColumns(page);
    const int rows = dataSource_->numberOfRows(page);
    const int gapX = int(dataSource_->colsGapOfPageView(page));
    const int gapY = int(dataSource_->rowsGapOfPageView(page));
    setContentSize(pageSize);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const engine::Vec2 offset = dataSource_->positionOffsetOfSubView(page, row, column);
            const float x = float(gapX * (column + 1)) + float(column) * card.width + offset.x;
            // Heights count from the bottom, so row 0 has the largest y: on a page 493 high with
            // gap 27 and cards of 164, rows 0 and 1 stand at 302 and 111.
            const float y = pageSize.height - (float(gapY) + card.height) * float(row + 1) + offset.y;
            engine::Node* node = dataSource_->subViewAtPosition(page, row, column);
            // A null answer leaves that place empty and the other cards where they are.
            if (!node) continue;
            node->setPosition(float(int(x)), float(int(y)));
            addChild(node);
        }
    }
}
