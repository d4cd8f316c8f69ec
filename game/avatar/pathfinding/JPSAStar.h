// Jump-point A* over an 8-connected walkable grid with Euclidean step costs.
#pragma once

#include "game/avatar/pathfinding/NotOnMap.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace jpsastar {

using Position = cv::Point;
using Path = std::vector<Position>;

// Euclidean distance in double precision.
double distance(const Position& a, const Position& b);
// Orders positions by x, then y.
bool positionLess(const Position& a, const Position& b);

struct Node {
    Position pos;
    float g = 0;
    float f = 0;
    const Node* parent = nullptr;
};

// Holds its own copy of the grid: 255 walkable, anything else blocked, outside blocked.
class JPSAStar {
public:
    explicit JPSAStar(const cv::Mat& grid);

    cv::Mat map() const { return grid_.clone(); }
    void setMap(const cv::Mat& grid);

    // Jump points from start to goal; empty when the goal cannot be reached. Throws NotOnMap
    // for a start or goal outside the grid.
    Path findPath(const Position& start, const Position& goal, bool smooth);

    // The search's building blocks, each as the search uses it.
    Path connected(const Node& node) const;
    Path prunedNeighbors(const Node& node) const;
    Path straightForced(const Position& pos, const Position& dir) const;
    Path diagonalForced(const Position& pos, const Position& dir) const;
    std::optional<Position> straightJPS(const Position& pos, const Position& goal,
                                        const Position& dir) const;
    std::optional<Position> diagonalJPS(const Position& pos, const Position& goal,
                                        const Position& dir) const;
    Position jumpPoint(const Position& from, const Position& to, const Position& goal) const;
    Path buildPath(const Node& node) const;

private:
    // Search record: parent is an index into nodes_, -1 for the start.
    struct SearchNode {
        int x, y;
        float g, f;
        int parent;
    };
    // What a search knows about one cell, together so that a visit touches one cache line.
    // Valid only while stamp equals the current search's number.
    struct CellState {
        uint32_t stamp;
        float closedG;  // g of the first node closed there, or +inf
        int openNode;   // the one live open node there, or -1
        float openG;    // that node's g
    };

    int cell(int x, int y) const { return (y + 1) * stride_ + (x + 1); }
    bool walkable(int x, int y) const { return cells_[cell(x, y)] != 0; }
    int pruned(int x, int y, int parent, Position* out) const;
    int connectedCells(int x, int y, Position* out) const;
    int straightForcedCells(int x, int y, int dx, int dy, Position* out) const;
    int diagonalForcedCells(int x, int y, int dx, int dy, Position* out) const;
    bool scanStraight(int x, int y, int dx, int dy, int gx, int gy, Position* found) const;
    bool scanDiagonal(int x, int y, int dx, int dy, int gx, int gy, Position* found) const;
    Position jump(int fx, int fy, int tx, int ty, int gx, int gy) const;
    void pushOpen(uint64_t key);
    uint64_t popOpen();

    cv::Mat grid_;
    int cols_ = 0;
    int rows_ = 0;
    int stride_ = 0;
    // The grid with a blocked border of one cell, 1 = walkable: no bounds tests in the scans.
    std::vector<uint8_t> cells_;
    // The same grid as bit lines, so that straight scans test 64 cells at a time: rows_ + 2
    // row lines (bit x + 1 of line y + 1 is cell (x, y)) and cols_ + 2 column lines.
    std::vector<uint64_t> rowBits_;
    std::vector<uint64_t> colBits_;
    int rowWords_ = 0;
    int colWords_ = 0;

    // Per-search state kept between searches so that a search allocates nothing once warm.
    std::vector<CellState> state_;
    std::vector<SearchNode> nodes_;
    std::vector<uint64_t> open_;          // heap of (f bits, node) pairs
    std::vector<double> diagonalLength_;  // distance() of k diagonal steps
    uint32_t search_ = 0;
};

} // namespace jpsastar
