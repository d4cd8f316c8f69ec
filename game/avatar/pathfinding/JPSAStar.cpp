// Jump-point A*: neighbour pruning, jump scans and the open-list search.
#include "game/avatar/pathfinding/JPSAStar.h"

#include "game/avatar/pathfinding/PathSmooth.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jpsastar {

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

constexpr float kNotClosed = std::numeric_limits<float>::infinity();

} // namespace

double distance(const Position& a, const Position& b)
{
    double dx = double(a.x) - double(b.x);
    double dy = double(a.y) - double(b.y);
    return std::sqrt(dx * dx + dy * dy);
}

bool positionLess(const Position& a, const Position& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

JPSAStar::JPSAStar(const cv::Mat& grid) { setMap(grid); }

void JPSAStar::setMap(const cv::Mat& grid)
{
    grid_ = grid.clone();
    cols_ = grid_.cols;
    rows_ = grid_.rows;
    stride_ = cols_ + 2;
    cells_.assign(std::size_t(stride_) * std::size_t(rows_ + 2), 0);
    for (int y = 0; y < rows_; ++y) {
        const uint8_t* row = grid_.ptr<uint8_t>(y);
        uint8_t* out = &cells_[cell(0, y)];
        for (int x = 0; x < cols_; ++x) out[x] = row[x] == 255 ? 1 : 0;
    }
    stamp_.assign(cells_.size(), 0);
    closedG_.assign(cells_.size(), kNotClosed);
    openNode_.assign(cells_.size(), -1);
    search_ = 0;
}

// --- neighbours -----------------------------------------------------------------------------

int JPSAStar::connectedCells(int x, int y, Position* out) const
{
    static constexpr int kSteps[8][2] = {{1, 0},  {-1, 0}, {0, 1},  {1, 1},
                                         {-1, 1}, {0, -1}, {1, -1}, {-1, -1}};
    int n = 0;
    for (const auto& s : kSteps) {
        if (walkable(x + s[0], y + s[1])) out[n++] = {x + s[0], y + s[1]};
    }
    return n;
}

int JPSAStar::straightForcedCells(int x, int y, int dx, int dy, Position* out) const
{
    // Outside cells are blocked, so a step off the grid finds nothing here, as it must.
    int n = 0;
    if (dx != 0) {
        int nx = x + dx;
        if (!walkable(x, y - 1) && walkable(nx, y - 1)) out[n++] = {nx, y - 1};
        if (!walkable(x, y + 1) && walkable(nx, y + 1)) out[n++] = {nx, y + 1};
    } else {
        int ny = y + dy;
        if (!walkable(x - 1, y) && walkable(x - 1, ny)) out[n++] = {x - 1, ny};
        if (!walkable(x + 1, y) && walkable(x + 1, ny)) out[n++] = {x + 1, ny};
    }
    return n;
}

int JPSAStar::diagonalForcedCells(int x, int y, int dx, int dy, Position* out) const
{
    int n = 0;
    if (!walkable(x, y - dy) && walkable(x + dx, y - dy)) out[n++] = {x + dx, y - dy};
    if (!walkable(x - dx, y) && walkable(x - dx, y + dy)) out[n++] = {x - dx, y + dy};
    return n;
}

int JPSAStar::pruned(int x, int y, int parent, Position* out) const
{
    if (parent < 0) return connectedCells(x, y, out);
    const SearchNode& p = nodes_[parent];
    int dx = sign(x - p.x), dy = sign(y - p.y);
    int n = 0;
    if (dx != 0 && dy != 0) {
        if (walkable(x + dx, y)) out[n++] = {x + dx, y};
        if (walkable(x, y + dy)) out[n++] = {x, y + dy};
        if (walkable(x + dx, y + dy)) out[n++] = {x + dx, y + dy};
        return n + diagonalForcedCells(x, y, dx, dy, out + n);
    }
    if (walkable(x + dx, y + dy)) out[n++] = {x + dx, y + dy};
    return n + straightForcedCells(x, y, dx, dy, out + n);
}

// --- jumping --------------------------------------------------------------------------------

bool JPSAStar::hasStraightForced(int c, int dx, int dy) const
{
    const uint8_t* p = cells_.data();
    if (dx != 0) {
        return (!p[c - stride_] && p[c - stride_ + dx]) || (!p[c + stride_] && p[c + stride_ + dx]);
    }
    int step = dy * stride_;
    return (!p[c - 1] && p[c - 1 + step]) || (!p[c + 1] && p[c + 1 + step]);
}

bool JPSAStar::scanStraight(int x, int y, int dx, int dy, int gx, int gy, Position* found) const
{
    const uint8_t* p = cells_.data();
    if (dx != 0) {
        // Only the goal row can stop the scan at the goal.
        int goalX = y == gy ? gx : -2;
        int c = cell(x, y);
        for (; x > 0 && x < cols_; x += dx, c += dx) {
            if (!p[c]) return false;
            if (x == goalX || hasStraightForced(c, dx, 0)) {
                *found = {x, y};
                return true;
            }
        }
        return false;
    }
    int goalY = x == gx ? gy : -2;
    int c = cell(x, y);
    int step = dy * stride_;
    for (; y > 0 && y < rows_; y += dy, c += step) {
        if (!p[c]) return false;
        if (y == goalY || hasStraightForced(c, 0, dy)) {
            *found = {x, y};
            return true;
        }
    }
    return false;
}

bool JPSAStar::scanDiagonal(int x, int y, int dx, int dy, int gx, int gy, Position* found) const
{
    const uint8_t* p = cells_.data();
    int c = cell(x, y);
    int step = dx + dy * stride_;
    Position ignored;
    for (; x > 0 && y > 0 && x < cols_ && y < rows_; x += dx, y += dy, c += step) {
        if (!p[c]) return false;
        bool stop = (x == gx && y == gy) ||
                    (!p[c - dy * stride_] && p[c - dy * stride_ + dx]) ||
                    (!p[c - dx] && p[c - dx + dy * stride_]) ||
                    scanStraight(x, y, dx, 0, gx, gy, &ignored) ||
                    scanStraight(x, y, 0, dy, gx, gy, &ignored);
        if (stop) {
            *found = {x, y};
            return true;
        }
    }
    return false;
}

Position JPSAStar::jump(int fx, int fy, int tx, int ty, int gx, int gy) const
{
    int dx = sign(tx - fx), dy = sign(ty - fy);
    Position found;
    bool ok = dx != 0 && dy != 0 ? scanDiagonal(tx, ty, dx, dy, gx, gy, &found)
                                 : scanStraight(tx, ty, dx, dy, gx, gy, &found);
    return ok ? found : Position(tx, ty);
}

// --- public building blocks ----------------------------------------------------------------

Path JPSAStar::connected(const Node& node) const
{
    Position out[8];
    int n = connectedCells(node.pos.x, node.pos.y, out);
    return Path(out, out + n);
}

Path JPSAStar::prunedNeighbors(const Node& node) const
{
    if (!node.parent) return connected(node);
    Position out[8];
    int x = node.pos.x, y = node.pos.y;
    int dx = sign(x - node.parent->pos.x), dy = sign(y - node.parent->pos.y);
    int n = 0;
    if (dx != 0 && dy != 0) {
        if (walkable(x + dx, y)) out[n++] = {x + dx, y};
        if (walkable(x, y + dy)) out[n++] = {x, y + dy};
        if (walkable(x + dx, y + dy)) out[n++] = {x + dx, y + dy};
        n += diagonalForcedCells(x, y, dx, dy, out + n);
    } else {
        if (walkable(x + dx, y + dy)) out[n++] = {x + dx, y + dy};
        n += straightForcedCells(x, y, dx, dy, out + n);
    }
    return Path(out, out + n);
}

Path JPSAStar::straightForced(const Position& pos, const Position& dir) const
{
    Position out[2];
    int n = straightForcedCells(pos.x, pos.y, sign(dir.x), sign(dir.y), out);
    return Path(out, out + n);
}

Path JPSAStar::diagonalForced(const Position& pos, const Position& dir) const
{
    Position out[2];
    int n = diagonalForcedCells(pos.x, pos.y, sign(dir.x), sign(dir.y), out);
    return Path(out, out + n);
}

std::optional<Position> JPSAStar::straightJPS(const Position& pos, const Position& goal,
                                              const Position& dir) const
{
    Position found;
    if (scanStraight(pos.x, pos.y, sign(dir.x), sign(dir.y), goal.x, goal.y, &found)) return found;
    return std::nullopt;
}

std::optional<Position> JPSAStar::diagonalJPS(const Position& pos, const Position& goal,
                                              const Position& dir) const
{
    Position found;
    if (scanDiagonal(pos.x, pos.y, sign(dir.x), sign(dir.y), goal.x, goal.y, &found)) return found;
    return std::nullopt;
}

Position JPSAStar::jumpPoint(const Position& from, const Position& to, const Position& goal) const
{
    return jump(from.x, from.y, to.x, to.y, goal.x, goal.y);
}

Path JPSAStar::buildPath(const Node& node) const
{
    Path path;
    for (const Node* n = &node; n; n = n->parent) path.push_back(n->pos);
    std::reverse(path.begin(), path.end());
    return path;
}

// --- the search -----------------------------------------------------------------------------

namespace {

// Heap order: smaller key first, then older node first, which is how a multimap that inserts
// equal keys after the existing ones hands them out.
struct LaterEntry {
    template <typename E>
    bool operator()(const E& a, const E& b) const
    {
        return a.key > b.key || (a.key == b.key && a.node > b.node);
    }
};

} // namespace

void JPSAStar::pushOpen(float key, int node)
{
    open_.push_back({key, node});
    std::push_heap(open_.begin(), open_.end(), LaterEntry{});
}

JPSAStar::OpenEntry JPSAStar::popOpen()
{
    std::pop_heap(open_.begin(), open_.end(), LaterEntry{});
    OpenEntry e = open_.back();
    open_.pop_back();
    return e;
}

Path JPSAStar::findPath(const Position& start, const Position& goal, bool smooth)
{
    if (start.x < 0 || start.y < 0 || start.x >= cols_ || start.y >= rows_) {
        throw NotOnMap::forPoint("Start", start.x, start.y, cols_, rows_);
    }
    if (goal.x < 0 || goal.y < 0 || goal.x >= cols_ || goal.y >= rows_) {
        throw NotOnMap::forPoint("Target", goal.x, goal.y, cols_, rows_);
    }

    if (++search_ == 0) { // stamps wrapped: forget every old one
        std::fill(stamp_.begin(), stamp_.end(), 0);
        search_ = 1;
    }
    auto touch = [this](int c) {
        if (stamp_[c] != search_) {
            stamp_[c] = search_;
            closedG_[c] = kNotClosed;
            openNode_[c] = -1;
        }
    };
    nodes_.clear();
    open_.clear();

    const int gx = goal.x, gy = goal.y;
    nodes_.push_back({start.x, start.y, 0.0f, float(distance(start, goal)), -1});
    touch(cell(start.x, start.y));
    openNode_[cell(start.x, start.y)] = 0;
    pushOpen(0.0f, 0);

    int reached = -1;
    Position neighbours[8];
    while (!open_.empty()) {
        OpenEntry top = popOpen();
        const SearchNode current = nodes_[top.node];
        int c = cell(current.x, current.y);
        if (openNode_[c] != top.node) continue; // replaced by a cheaper node
        openNode_[c] = -1;
        if (current.x == gx && current.y == gy) {
            reached = top.node;
            break;
        }
        if (closedG_[c] == kNotClosed) closedG_[c] = current.g;

        int count = pruned(current.x, current.y, current.parent, neighbours);
        for (int i = 0; i < count; ++i) {
            Position j = jump(current.x, current.y, neighbours[i].x, neighbours[i].y, gx, gy);
            float g = current.g + distance({current.x, current.y}, j);
            int jc = cell(j.x, j.y);
            touch(jc);
            if (closedG_[jc] <= g) continue;
            int existing = openNode_[jc];
            if (existing >= 0 && nodes_[existing].g <= g) continue;
            float f = g + distance(j, goal);
            int id = int(nodes_.size());
            nodes_.push_back({j.x, j.y, g, f, top.node});
            openNode_[jc] = id;
            pushOpen(f, id);
        }
    }

    Path path;
    for (int n = reached; n >= 0; n = nodes_[n].parent) path.push_back({nodes_[n].x, nodes_[n].y});
    std::reverse(path.begin(), path.end());
    if (smooth) path = pathSmooth(grid_, path);
    return path;
}

} // namespace jpsastar
