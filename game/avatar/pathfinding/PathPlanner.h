// Paths between two floor tiles on the room's walkable grid.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <opencv2/core.hpp>

#include <vector>

class PathPlanner : public engine::Ref {
public:
    // Null for a width or height of 0 or less.
    static PathPlanner* create(const engine::Size& size);
    bool initWithSize(const engine::Size& size);

    // Replaces the grid content: 255 walkable, 0 blocked.
    void setMapMat(const cv::Mat& grid);
    const cv::Mat& getMapMat() const { return grid_; }

    // Tile positions from `from` to `to` (both truncated to cells); empty when either end is
    // off the grid or blocked, or no path exists.
    std::vector<cv::Point> findPath(const engine::Vec2& from, const engine::Vec2& to,
                                    bool smooth) const;

private:
    cv::Mat grid_;
};
