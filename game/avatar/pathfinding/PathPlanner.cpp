// Paths between two floor tiles on the room's walkable grid.
#include "game/avatar/pathfinding/PathPlanner.h"

#include "game/avatar/pathfinding/JPSAStar.h"

// Keeps one 8-bit grid, wholly blocked after initWithSize and replaced together with its size by
// setMapMat. findPath turns down unusable ends itself, then builds a JPSAStar on the current grid
// for that one call.
PathPlanner* PathPlanner::create(const engine::Size& size)
{
    auto* planner = new PathPlanner();
    if (planner->initWithSize(size)) {
        planner->autorelease();
        return planner;
    }
    delete planner;
    return nullptr;
}

bool PathPlanner::initWithSize(const engine::Size& size)
{
    int width = int(size.width), height = int(size.height);
    if (width <= 0 || height <= 0) return false;
    grid_ = cv::Mat::zeros(height, width, CV_8UC1);
    return true;
}

void PathPlanner::setMapMat(const cv::Mat& grid) { grid.copyTo(grid_); }

std::vector<cv::Point> PathPlanner::findPath(const engine::Vec2& from, const engine::Vec2& to,
                                             bool smooth) const
{
    if (grid_.empty()) return {};
    auto inside = [this](const engine::Vec2& p) {
        // The bound applies before truncation: with 10 columns, x = 9.0 passes but 9.5 does not.
        return p.x >= 0 && p.y >= 0 && p.x <= float(grid_.cols - 1) && p.y <= float(grid_.rows - 1);
    };
    if (!inside(from) || !inside(to)) return {};
    cv::Point start(int(from.x), int(from.y)), goal(int(to.x), int(to.y));
    // Must come after the bounds tests, since at() needs a valid cell; it takes the row first,
    // hence y before x.
    if (grid_.at<uint8_t>(goal.y, goal.x) != 255 || grid_.at<uint8_t>(start.y, start.x) != 255) {
        return {};
    }
    jpsastar::JPSAStar search(grid_);
    return search.findPath(start, goal, smooth);
}
