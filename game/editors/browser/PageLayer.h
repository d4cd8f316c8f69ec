// One page of the browser: a grid of cards asked from the data source for its logical page.
#pragma once

#include "engine/ui/Layout.h"

class PageLayerDataSource;

// No background and no touches of its own: the cards and the page view take them.
class PageLayer : public engine::ui::Layout {
public:
    static PageLayer* create(PageLayerDataSource* dataSource);

    void setLayerIdx(int index) { layerIdx_ = index; }
    int getLayerIdx() const { return layerIdx_; }
    // Drops the cards and asks for them again.
    void reloadData();

private:
    PageLayerDataSource* dataSource_ = nullptr; // not retained
    int layerIdx_ = 0;
};
