// Literal jump-point A*: multimap open list walked linearly, map of closed nodes.
#pragma once

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace reference {

using Position = cv::Point;

// Orders by x, then by y, because std::map needs a strict order and cv::Point has no operator<.
// (2,9) comes before (3,0), and (3,0) before (3,1).
struct PositionLess {
    bool operator()(const Position& a, const Position& b) const
    {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
};

// Subtracts in double, so far apart coordinates cannot overflow int. Between points on one row,
// column or diagonal this is also the length walked: an offset of (3,3) gives about 4.24, three
// diagonal steps.
inline double distance(const Position& a, const Position& b)
{
    double dx = double(a.x) - double(b.x), dy = double(a.y) - double(b.y);
    return std::sqrt(dx * dx + dy * dy);
}

inline int sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

class JPSAStar {
public:
    // One way of reaching pos: g is the length walked from the start, f adds the straight distance
    // to the goal. parent is not owned; it is null for the start node, and that is how
    // prunedNeighbors recognises it.
    struct Node {
        Position pos;
        float g;
        float f;
        Node* parent;
    };

    // The clone keeps later writes to the caller's matrix out of the searches. Cells are read as
    // single bytes, so the grid must be 8-bit with one channel.
    explicit JPSAStar(const cv::Mat& grid) : grid_(grid.clone()) {}

    bool walkable(int x, int y) const
    {
        // This test must come before the read below. It also lets the callers probe cells beside
        // the border, which simply count as blocked.
        if (x < 0 || y < 0 || x >= grid_.cols || y >= grid_.rows) return false;
        return grid_.at<uint8_t>(y, x) == 255;
    }

    std::vector<Position> connected(const Position& p) const
    {
        std::vector<Position> out;
        // The order decides ties: entries with equal f leave the open list in the order they went
        // in. A diagonal cell needs only itself to be free, not the two cells beside the step.
        const Position cand[8] = {{p.x + 1, p.y},     {p.x - 1, p.y},     {p.x, p.y + 1},
                                  {p.x + 1, p.y + 1}, {p.x - 1, p.y + 1}, {p.x, p.y - 1},
                                  {p.x + 1, p.y - 1}, {p.x - 1, p.y - 1}};
        for (const Position& c : cand) {
            if (walkable(c.x, c.y)) out.push_back(c);
        }
        return out;
    }

    // Expects exactly one non-zero part in d. Moving right from (4,2), a blocked (4,1) with a free
    // (5,1) makes (5,1) forced, since the wall hides it from the cell before.
    std::vector<Position> straightForced(const Position& p, const Position& d) const
    {
        std::vector<Position> out;
        if (d.y == 0) {
            int nx = p.x + d.x;
            if (nx >= 0 && nx < grid_.cols) {
                if (!walkable(p.x, p.y - 1) && walkable(nx, p.y - 1)) out.push_back({nx, p.y - 1});
                if (!walkable(p.x, p.y + 1) && walkable(nx, p.y + 1)) out.push_back({nx, p.y + 1});
            }
        } else {
            int ny = p.y + d.y;
            if (ny >= 0 && ny < grid_.rows) {
                if (!walkable(p.x - 1, p.y) && walkable(p.x - 1, ny)) out.push_back({p.x - 1, ny});
                if (!walkable(p.x + 1, p.y) && walkable(p.x + 1, ny)) out.push_back({p.x + 1, ny});
            }
        }
        return out;
    }

    // Looks at the two cells beside p on the side it came from. With p = (4,4) and d = (1,1), a
    // blocked (4,3) and a free (5,3) force (5,3); a blocked (3,4) and a free (3,5) force (3,5).
    std::vector<Position> diagonalForced(const Position& p, const Position& d) const
    {
        std::vector<Position> out;
        if (!walkable(p.x, p.y - d.y) && walkable(p.x + d.x, p.y - d.y)) {
            out.push_back({p.x + d.x, p.y - d.y});
        }
        if (!walkable(p.x - d.x, p.y) && walkable(p.x - d.x, p.y + d.y)) {
            out.push_back({p.x - d.x, p.y + d.y});
        }
        return out;
    }

    std::vector<Position> prunedNeighbors(const Node& node) const
    {
        if (!node.parent) return connected(node.pos);
        const Position p = node.pos;
        // The parent may lie many cells back, so the offset is cut to a unit step: from (2,2) to
        // (5,5) it becomes (1,1).
        Position d(sign(p.x - node.parent->pos.x), sign(p.y - node.parent->pos.y));
        std::vector<Position> out;
        if (d.x != 0 && d.y != 0) {
            if (walkable(p.x + d.x, p.y)) out.push_back({p.x + d.x, p.y});
            if (walkable(p.x, p.y + d.y)) out.push_back({p.x, p.y + d.y});
            if (walkable(p.x + d.x, p.y + d.y)) out.push_back({p.x + d.x, p.y + d.y});
            for (const Position& f : diagonalForced(p, d)) out.push_back(f);
        } else if (d.y == 0) {
            if (walkable(p.x + d.x, p.y)) out.push_back({p.x + d.x, p.y});
            for (const Position& f : straightForced(p, d)) out.push_back(f);
        } else {
            if (walkable(p.x, p.y + d.y)) out.push_back({p.x, p.y + d.y});
            for (const Position& f : straightForced(p, d)) out.push_back(f);
        }
        return out;
    }

    // Tests p itself before stepping, so the first cell can already be the answer. d must not be
    // (0,0), or p would never move on.
    std::optional<Position> straightJPS(Position p, const Position& goal, const Position& d) const
    {
        for (;;) {
            int moving = d.x != 0 ? p.x : p.y;
            int size = d.x != 0 ? grid_.cols : grid_.rows;
            if (moving <= 0 || moving >= size || !walkable(p.x, p.y)) return std::nullopt;
            if (p == goal) return p;
            if (!straightForced(p, d).empty()) return p;
            p += d;
        }
    }

    std::optional<Position> diagonalJPS(Position p, const Position& goal, const Position& d) const
    {
        for (;;) {
            if (p.x <= 0 || p.y <= 0 || p.x >= grid_.cols || p.y >= grid_.rows) return std::nullopt;
            if (!walkable(p.x, p.y)) return std::nullopt;
            if (p == goal) return p;
            if (!diagonalForced(p, d).empty()) return p;
            // A straight scan that finds something makes p a turning point. The cell it found is
            // dropped here; it turns up again when p is expanded.
            if (straightJPS(p, goal, {d.x, 0}) || straightJPS(p, goal, {0, d.y})) return p;
            p += d;
        }
    }

    Position jumpPoint(const Position& from, const Position& to, const Position& goal) const
    {
        Position d(sign(to.x - from.x), sign(to.y - from.y));
        std::optional<Position> j =
            d.x != 0 && d.y != 0 ? diagonalJPS(to, goal, d) : straightJPS(to, goal, d);
        // Without a jump point the neighbour itself becomes the node, so the search goes on cell
        // by cell in that direction instead of losing it.
        return j ? *j : to;
    }

    // Throws when either end is off the grid. A blocked or unreachable goal gives an empty path,
    // and a start equal to the goal gives that one point.
    std::vector<Position> findPath(const Position& start, const Position& goal)
    {
        if (start.x < 0 || start.y < 0 || start.x >= grid_.cols || start.y >= grid_.rows) {
            throw std::out_of_range("start");
        }
        if (goal.x < 0 || goal.y < 0 || goal.x >= grid_.cols || goal.y >= grid_.rows) {
            throw std::out_of_range("goal");
        }
        // Owns the nodes until the search returns. Each has its own allocation, so the raw
        // pointers in open, closed and parent stay valid as the vector grows.
        std::vector<std::unique_ptr<Node>> all;
        auto make = [&](Position p, float g, float f, Node* parent) {
            all.push_back(std::make_unique<Node>(Node{p, g, f, parent}));
            return all.back().get();
        };
        std::multimap<float, Node*> open;
        std::map<Position, Node*, PositionLess> closed;
        Node* startNode = make(start, 0.0f, float(distance(start, goal)), nullptr);
        open.insert({startNode->g, startNode});

        Node* reached = nullptr;
        while (!open.empty()) {
            Node* node = open.begin()->second;
            open.erase(open.begin());
            // Tested on leaving the list, not on entering it, so a shorter way to the goal can
            // still replace a waiting one.
            if (node->pos == goal) {
                reached = node;
                break;
            }
            closed.insert({node->pos, node});
            for (const Position& n : prunedNeighbors(*node)) {
                Position j = jumpPoint(node->pos, n, goal);
                float g = node->g + distance(node->pos, j);
                auto c = closed.find(j);
                // A closed position reached by a shorter way passes this test and can be opened
                // again.
                if (c != closed.end() && c->second->g <= g) continue;
                bool skip = false;
                // The list is sorted by f, so finding a position means walking it. Each position
                // waits at most once, which is why the first match ends the loop; the break also
                // keeps the erased iterator from being advanced.
                for (auto it = open.begin(); it != open.end(); ++it) {
                    if (it->second->pos == j) {
                        if (it->second->g <= g) skip = true;
                        else open.erase(it);
                        break;
                    }
                }
                if (skip) continue;
                float f = g + distance(j, goal);
                open.insert({f, make(j, g, f, node)});
            }
        }
        // Holds the jump points only, not the cells between: on an open grid (1,1) to (5,1) gives
        // just those two. The parents lead from goal to start, hence the reversal.
        std::vector<Position> path;
        for (Node* n = reached; n; n = n->parent) path.push_back(n->pos);
        std::reverse(path.begin(), path.end());
        return path;
    }

private:
    cv::Mat grid_;
};

} // namespace reference
