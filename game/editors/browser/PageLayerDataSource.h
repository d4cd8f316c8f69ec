// What a page of cards asks of the screen that fills it.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

// Every question carries the logical page asked about. The gaps are truncated to whole points
// by the page; the offset nudges one card off its grid place.
class PageLayerDataSource {
public:
    virtual ~PageLayerDataSource() = default;
    virtual int numberOfColumns(int page) = 0;
    virtual int numberOfRows(int page) = 0;
    virtual float colsGapOfPageView(int page) = 0;
    virtual float rowsGapOfPageView(int page) = 0;
    virtual engine::Size contentSizeOfPageView(int page) = 0;
    virtual engine::Size subViewSizeOfPageView(int page) = 0;
    // A new card for that grid place; the page adds it as its child.
    virtual engine::Node* subViewAtPosition(int page, int row, int column) = 0;
    virtual engine::Vec2 positionOffsetOfSubView(int page, int row, int column) { return engine::Vec2::ZERO; }
};
