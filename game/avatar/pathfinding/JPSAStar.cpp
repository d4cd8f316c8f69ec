// Jump-point A*: neighbour pruning, jump scans and the open-list search.
#include "game/avatar/pathfinding/JPSAStar.h"

#include "game/avatar/pathfinding/PathSmooth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace jpsastar {

namespace {

// Finds a path on a grid by A* over jump points instead of single cells. setMap() turns the grid
// into a padded byte map and two bit maps, one by rows and one by columns. findPath() then takes
// the best open node, prunes its neighbours by the direction of arrival, jumps along each
// remaining direction and queues the cells where the jumps end. Nodes, open list and cell states
// are members reused between searches, so one object can run only one search at a time. The const
// building blocks apply the same rules to single steps.
int sign(int v) { return (v > 0) - (v < 0); }

// Infinity compares greater than any finite cost, so an unclosed cell never rejects a path.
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
    // A deep copy: later changes to the caller's matrix have no effect, and smoothing sees the
    // same grid as the search.
    grid_ = grid.clone();
    cols_ = grid_.cols;
    rows_ = grid_.rows;
    // One blocked cell on each side lets neighbour tests step off the grid without bounds checks.
    // A grid of 10 columns and 5 rows gets stride 12 and 84 cells.
    stride_ = cols_ + 2;
    cells_.assign(std::size_t(stride_) * std::size_t(rows_ + 2), 0);
    for (int y = 0; y < rows_; ++y) {
        const uint8_t* row = grid_.ptr<uint8_t>(y);
        uint8_t* out = &cells_[cell(0, y)];
        // Only the value 255 is walkable; every other value blocks.
        for (int x = 0; x < cols_; ++x) out[x] = row[x] == 255 ? 1 : 0;
    }
    // One spare word at the end of each line lets the scans read the next word unconditionally.
    rowWords_ = (cols_ + 2 + 63) / 64 + 1;
    // With 62 rows the 64 bits fill one word and the spare makes 2; 63 rows need 65 bits, hence 3
    // words.
    colWords_ = (rows_ + 2 + 63) / 64 + 1;
    rowBits_.assign(std::size_t(rowWords_) * std::size_t(rows_ + 2), 0);
    colBits_.assign(std::size_t(colWords_) * std::size_t(cols_ + 2), 0);
    for (int y = 0; y < rows_; ++y) {
        for (int x = 0; x < cols_; ++x) {
            if (!walkable(x, y)) continue;
            // Bits are shifted by one for the padding: x = 63 becomes bit 64, which is bit 0 of
            // the second word. colBits_ holds the same cells with x and y swapped, so vertical
            // scans also read consecutive bits.
            rowBits_[std::size_t(y + 1) * rowWords_ + (x + 1) / 64] |= uint64_t(1) << ((x + 1) % 64);
            colBits_[std::size_t(x + 1) * colWords_ + (y + 1) / 64] |= uint64_t(1) << ((y + 1) % 64);
        }
    }
    // Stamp 0 marks every state as stale, because the first search raises search_ to 1.
    state_.assign(cells_.size(), CellState{0, kNotClosed, -1, 0});
    search_ = 0;
}

// --- neighbours -----------------------------------------------------------------------------

int JPSAStar::connectedCells(int x, int y, Position* out) const
{
    // A diagonal step is allowed even between two blocked cells. The order of the steps decides
    // node numbers, and so which of two equally good nodes is taken first.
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
        // Moving right at (5, 5), a blocked (5, 4) beside an open (6, 4) makes (6, 4) forced: no
        // equally short way to it avoids the current cell.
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
    // Moving by (1, 1) at (5, 5), a blocked (5, 4) with an open (6, 4) forces (6, 4), and a
    // blocked (4, 5) with an open (4, 6) forces (4, 6).
    if (!walkable(x, y - dy) && walkable(x + dx, y - dy)) out[n++] = {x + dx, y - dy};
    if (!walkable(x - dx, y) && walkable(x - dx, y + dy)) out[n++] = {x - dx, y + dy};
    return n;
}

int JPSAStar::pruned(int x, int y, int parent, Position* out) const
{
    if (parent < 0) return connectedCells(x, y, out);
    const SearchNode& p = nodes_[parent];
    // The parent may lie many cells back, since nodes are jump points; the signs reduce the offset
    // to one step. A diagonal arrival yields at most 5 cells and a straight one at most 3, so the
    // caller's 8 places suffice.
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

namespace {

// A straight scan along one bit line (a row for horizontal moves, a column for vertical
// ones) between its two neighbour lines, from position p in direction d. Position q is bit
// q + 1; bit 0 and the bits past the end are blocked padding. A position stops the scan when
// it is blocked, is the goal, or has a forced neighbour: a blocked cell beside it on a
// neighbour line whose next cell along d is open. Returns the stopping position when it is
// open and above 0, else -1. This is the cell-by-cell scan evaluated 64 cells per step.
int scanLine(const uint64_t* line, const uint64_t* before, const uint64_t* after, int p, int d,
             int size, int goal)
{
    if (p <= 0 || p >= size) return -1;
    const int bit = p + 1;
    int w = bit >> 6;
    const int goalBit = goal >= 0 ? goal + 1 : -1;
    // Sets the goal's bit only in the word that contains it; a goal of -1 adds no stop.
    auto goalMask = [goalBit](int word) {
        return goalBit >= 0 && (goalBit >> 6) == word ? uint64_t(1) << (goalBit & 63) : 0;
    };
    if (d > 0) {
        // Drops the bits behind the start but keeps the start itself, which is therefore tested
        // too. Later words are used whole.
        uint64_t mask = ~uint64_t(0) << (bit & 63);
        for (;; ++w, mask = ~uint64_t(0)) {
            const uint64_t b = before[w], a = after[w];
            // Shifting right puts each cell's successor on the cell's own bit; bit 63 takes its
            // successor from the next word. That read is why each line has a spare word.
            const uint64_t bNext = (b >> 1) | (before[w + 1] << 63);
            const uint64_t aNext = (a >> 1) | (after[w + 1] << 63);
            // Blocked padding beyond the last cell always sets a stop bit, which ends the loop.
            const uint64_t stop = (~line[w] | (~b & bNext) | (~a & aNext) | goalMask(w)) & mask;
            if (stop) {
                const int k = __builtin_ctzll(stop);
                // The nearest stop may be a wall, even one that is the goal or has a forced
                // neighbour, so openness is checked last.
                if (!((line[w] >> k) & 1)) return -1;
                // Undoes the padding shift: word 1 and bit 3 are bit 67, position 66.
                return w * 64 + k - 1;
            }
        }
    }
    // Keeps the bits from 0 up to the start. Bit 63 is handled apart because shifting a 64-bit
    // value by 64 is undefined.
    uint64_t mask = (bit & 63) == 63 ? ~uint64_t(0) : (uint64_t(1) << ((bit & 63) + 1)) - 1;
    for (;; --w, mask = ~uint64_t(0)) {
        const uint64_t b = before[w], a = after[w];
        // The mirror image of the forward scan: each cell's neighbour towards lower positions
        // lands on its own bit, with bit 0 fed from the previous word.
        const uint64_t bPrev = (b << 1) | (w > 0 ? before[w - 1] >> 63 : 0);
        const uint64_t aPrev = (a << 1) | (w > 0 ? after[w - 1] >> 63 : 0);
        const uint64_t stop = (~line[w] | (~b & bPrev) | (~a & aPrev) | goalMask(w)) & mask;
        if (stop) {
            const int k = 63 - __builtin_clzll(stop);
            const int q = w * 64 + k - 1;
            // Bit 0 is padding and gives -1, bit 1 gives position 0; neither counts as a stopping
            // place.
            if (q <= 0 || !((line[w] >> k) & 1)) return -1;
            return q;
        }
    }
}

} // namespace

bool JPSAStar::scanStraight(int x, int y, int dx, int dy, int gx, int gy, Position* found) const
{
    if (dx != 0) {
        if (y < 0 || y >= rows_) return false; // a padding line: blocked throughout
        const uint64_t* line = &rowBits_[std::size_t(y + 1) * rowWords_];
        // The goal matters only when it lies on this row. With y inside the grid the line number
        // runs from 1 to rows_, so the lines before and after it always exist.
        int q = scanLine(line, line - rowWords_, line + rowWords_, x, dx, cols_, gy == y ? gx : -1);
        if (q < 0) return false;
        *found = {q, y};
        return true;
    }
    if (x < 0 || x >= cols_) return false;
    const uint64_t* line = &colBits_[std::size_t(x + 1) * colWords_];
    int q = scanLine(line, line - colWords_, line + colWords_, y, dy, rows_, gx == x ? gy : -1);
    if (q < 0) return false;
    *found = {x, q};
    return true;
}

bool JPSAStar::scanDiagonal(int x, int y, int dx, int dy, int gx, int gy, Position* found) const
{
    const uint8_t* p = cells_.data();
    // The index moves in step with x and y, which saves recomputing it for each cell.
    int c = cell(x, y);
    int step = dx + dy * stride_;
    Position ignored;
    for (; x > 0 && y > 0 && x < cols_ && y < rows_; x += dx, y += dy, c += step) {
        if (!p[c]) return false;
        // The goal and the forced neighbours are tested first, the two line scans only if those
        // fail. A hit in either scan makes this diagonal cell the jump point, since the path must
        // be able to turn here; where the scan ended is irrelevant.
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
    // When the scan finds nothing, the neighbour itself is returned, so the search still advances
    // by one cell. This is how cells at coordinate 0, which the scans refuse, are reached.
    return ok ? found : Position(tx, ty);
}

// --- public building blocks ----------------------------------------------------------------

Path JPSAStar::connected(const Node& node) const
{
    Position out[8];
    int n = connectedCells(node.pos.x, node.pos.y, out);
    return Path(out, out + n);
}

// Follows the same rule as pruned(), but takes the direction from a linked parent node instead of
// an index into nodes_.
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

// The scan starts at pos itself, so pos is returned when it already qualifies. Only the signs of
// dir count, and a nonzero x makes the scan horizontal.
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
    // Parents lead from the end back to the start, hence the reversal. The result holds the linked
    // nodes only, not the cells between them.
    for (const Node* n = &node; n; n = n->parent) path.push_back(n->pos);
    std::reverse(path.begin(), path.end());
    return path;
}

// --- the search -----------------------------------------------------------------------------

namespace {

// Open-list order: smaller f first, then older node first, which is how a multimap that
// inserts equal keys after the existing ones hands them out. f is never negative, and the
// bits of non-negative floats order like the floats, so (f, node) packs into one integer.
uint64_t openKey(float f, int node)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (uint64_t(bits) << 32) | uint32_t(node);
}

constexpr std::size_t kArity = 4; // a shallower heap than a binary one

} // namespace

void JPSAStar::pushOpen(uint64_t key)
{
    std::size_t i = open_.size();
    open_.push_back(key);
    while (i > 0) {
        // Node i has its children at 4i + 1 to 4i + 4, so entry 9 has parent 2. Larger parents
        // slide down into the gap, and the key is written once at the end.
        std::size_t parent = (i - 1) / kArity;
        if (open_[parent] <= key) break;
        open_[i] = open_[parent];
        i = parent;
    }
    open_[i] = key;
}

uint64_t JPSAStar::popOpen()
{
    // Requires a non-empty heap. The last key is taken off and sinks from the root, moving the
    // smallest child up until none is smaller than it.
    const uint64_t top = open_[0];
    const uint64_t last = open_.back();
    open_.pop_back();
    const std::size_t n = open_.size();
    std::size_t i = 0;
    for (;;) {
        const std::size_t first = i * kArity + 1;
        if (first >= n) break;
        std::size_t best = first;
        const std::size_t end = std::min(first + kArity, n);
        for (std::size_t c = first + 1; c < end; ++c) best = open_[c] < open_[best] ? c : best;
        if (open_[best] >= last) break;
        open_[i] = open_[best];
        i = best;
    }
    // With n = 0 the removed key was the only one, and there is no slot left to write.
    if (n > 0) open_[i] = last;
    return top;
}

Path JPSAStar::findPath(const Position& start, const Position& goal, bool smooth)
{
    // Only the bounds are checked. A blocked goal is never entered, so it gives an empty path
    // unless it is also the start.
    if (start.x < 0 || start.y < 0 || start.x >= cols_ || start.y >= rows_) {
        throw NotOnMap::forPoint("Start", start.x, start.y, cols_, rows_);
    }
    if (goal.x < 0 || goal.y < 0 || goal.x >= cols_ || goal.y >= rows_) {
        throw NotOnMap::forPoint("Target", goal.x, goal.y, cols_, rows_);
    }

    if (++search_ == 0) { // stamps wrapped: forget every old one
        for (CellState& s : state_) s.stamp = 0;
        search_ = 1;
    }
    auto stateOf = [this](int c) -> CellState& {
        CellState& s = state_[c];
        // Resets a cell when a search first touches it, so starting a search need not clear the
        // whole grid.
        if (s.stamp != search_) s = {search_, kNotClosed, -1, 0};
        return s;
    };
    // Jumps run along a row, a column or a diagonal, so a step's length depends only on its
    // number of cells; the table holds exactly what distance() computes for it.
    const int longest = std::max(cols_, rows_);
    // Entry k is the length of k diagonal steps. The table only grows and depends on no particular
    // map, so it survives setMap().
    for (int k = int(diagonalLength_.size()); k <= longest; ++k) {
        diagonalLength_.push_back(distance({0, 0}, {k, k}));
    }
    auto stepLength = [this](int dx, int dy) {
        dx = std::abs(dx);
        dy = std::abs(dy);
        return dx == 0 || dy == 0 ? double(dx + dy) : diagonalLength_[dx];
    };
    nodes_.clear();
    open_.clear();

    const int gx = goal.x, gy = goal.y;
    nodes_.push_back({start.x, start.y, 0.0f, float(distance(start, goal)), -1});
    CellState& first = stateOf(cell(start.x, start.y));
    first.openNode = 0;
    first.openG = 0;
    pushOpen(openKey(0.0f, 0)); // the start is keyed by its g

    int reached = -1;
    Position neighbours[8];
    while (!open_.empty()) {
        // The low half of the key is the node index.
        const int id = int(uint32_t(popOpen()));
        // A copy, because pushing new nodes below may reallocate nodes_ and would invalidate a
        // reference.
        const SearchNode current = nodes_[id];
        CellState& here = state_[cell(current.x, current.y)];
        // A cheaper route to a cell adds a second key instead of changing the first. The old key
        // stays in the heap, and this test discards it when it surfaces.
        if (here.openNode != id) continue; // replaced by a cheaper node
        here.openNode = -1;
        // Tested when the goal is taken out, not when it is first found, so a cheaper route found
        // in the meantime can still replace it.
        if (current.x == gx && current.y == gy) {
            reached = id;
            break;
        }
        if (here.closedG == kNotClosed) here.closedG = current.g;

        const int count = pruned(current.x, current.y, current.parent, neighbours);
        for (int i = 0; i < count; ++i) {
            const Position j = jump(current.x, current.y, neighbours[i].x, neighbours[i].y, gx, gy);
            const float g = current.g + stepLength(j.x - current.x, j.y - current.y);
            CellState& there = stateOf(cell(j.x, j.y));
            // A closed cell is opened again only for a strictly cheaper route; likewise, an open
            // one keeps its node when costs are equal.
            if (there.closedG <= g) continue;
            if (there.openNode >= 0 && there.openG <= g) continue;
            const float f = g + distance(j, goal);
            const int next = int(nodes_.size());
            nodes_.push_back({j.x, j.y, g, f, id});
            there.openNode = next;
            there.openG = g;
            pushOpen(openKey(f, next));
        }
    }

    Path path;
    // If the open list ran dry, reached is still -1 and the path stays empty. Otherwise it runs
    // from start to goal and lists only the jump points.
    for (int n = reached; n >= 0; n = nodes_[n].parent) path.push_back({nodes_[n].x, nodes_[n].y});
    std::reverse(path.begin(), path.end());
    if (smooth) path = pathSmooth(grid_, path);
    return path;
}

} // namespace jpsastar
