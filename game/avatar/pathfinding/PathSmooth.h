// Line-of-sight smoothing of a grid path for an avatar two cells wide.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace jpsastar {

// Bresenham's line from a to b: every visited cell and, where it fits in the grid, the
// two-by-two block it starts must be walkable (255).
bool lineOfSight2(const cv::Mat& grid, const cv::Point& a, const cv::Point& b);

// Drops the positions a straight segment can skip. Paths shorter than three positions come
// back unchanged; the first and last positions are always kept.
std::vector<cv::Point> pathSmooth(const cv::Mat& grid, const std::vector<cv::Point>& path);

} // namespace jpsastar
