// Line-of-sight smoothing of a grid path for an avatar two cells wide.
#include "game/avatar/pathfinding/PathSmooth.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace jpsastar {

namespace {

bool open(const cv::Mat& grid, int x, int y)
{
    return x >= 0 && y >= 0 && x < grid.cols && y < grid.rows && grid.at<uint8_t>(y, x) == 255;
}

} // namespace

bool lineOfSight2(const cv::Mat& grid, const cv::Point& a, const cv::Point& b)
{
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    double err = double(dx) - double(dy);
    int x = a.x, y = a.y;
    for (;;) {
        if (!open(grid, x, y)) return false;
        if (x + 1 < grid.cols && y + 1 < grid.rows &&
            !(open(grid, x, y + 1) && open(grid, x + 1, y) && open(grid, x + 1, y + 1))) {
            return false;
        }
        if (x == b.x && y == b.y) return true;
        double e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

std::vector<cv::Point> pathSmooth(const cv::Mat& grid, const std::vector<cv::Point>& path)
{
    const std::size_t n = path.size();
    if (n < 3) return path;
    std::vector<cv::Point> out{path[0]};
    std::size_t anchor = 0;
    std::size_t i = 1;
    for (;;) {
        while (i < n && lineOfSight2(grid, path[anchor], path[i])) ++i;
        if (i >= n) {
            out.push_back(path[n - 1]);
            return out;
        }
        // The position before the failing one was still in sight: it becomes the anchor, and
        // the walk resumes after the failing one.
        anchor = i - 1;
        out.push_back(path[anchor]);
        i += 1;
    }
}

} // namespace jpsastar
