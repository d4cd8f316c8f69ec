// Literal depth sort: nodes with successor lists, repeated full scans in input order.
#pragma once

#include "game/room/ZOrderObject.h"

#include <vector>

namespace reference {

// Sorts objects into depth order by turning pairwise rules into a graph and emitting it from the
// front. pairRule compares two rectangles, and orderRects stores each verdict as a successor link
// plus a predecessor count on the other node. A node can be emitted once its count is zero or
// less, and emitting it lowers the counts of its successors.
struct SortNode {
    ZOrderSort::Object* object;
    std::vector<int> successors;
    int predecessors = 0;
    bool done = false;
};

inline bool footprintContains(const ZOrderSort::Rect& outer, const ZOrderSort::Rect& inner)
{
    // Shared edges count as inside, so two equal footprints contain each other.
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.xw >= inner.x + inner.xw &&
           outer.y + outer.yl >= inner.y + inner.yl;
}

// +1: a before b; -1: b before a; 0: no constraint. `a` is the one earlier in the input.
inline int pairRule(const ZOrderSort::Rect& a, const ZOrderSort::Rect& b)
{
    bool aFlat = a.zh <= 0, bFlat = b.zh <= 0;
    if (aFlat && !bFlat) return 1;
    if (bFlat && !aFlat) return -1;
    // Height decides only when the lower footprint contains the higher one; otherwise the corner
    // tests below apply.
    if (!aFlat && !bFlat && a.z != b.z) {
        if (a.z > b.z && footprintContains(b, a)) return -1;
        if (a.z < b.z && footprintContains(a, b)) return 1;
    }
    float aMaxX = a.x + a.xw, aMaxY = a.y + a.yl, bMaxX = b.x + b.xw, bMaxY = b.y + b.yl;
    // Overlapping footprints pass both tests, so this one wins and b goes first. With x alone
    // differing, a spanning 0 to 1 and b 1 to 2, 1 - 1 is not above 0, so the next test puts a
    // first.
    if (aMaxX - b.x > 0 && aMaxY - b.y > 0) return -1;
    if (bMaxX - a.x > 0 && bMaxY - a.y > 0) return 1;
    return 0;
}

inline bool orderRects(const std::vector<ZOrderSort::Object*>& input,
                       std::vector<ZOrderSort::Object*>& output)
{
    if (input.empty()) return false;
    std::vector<SortNode> nodes;
    for (ZOrderSort::Object* o : input) nodes.push_back({o, {}, 0, false});
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (std::size_t j = i + 1; j < nodes.size(); ++j) {
            int r = pairRule(nodes[i].object->getRect(), nodes[j].object->getRect());
            if (r > 0) {
                nodes[i].successors.push_back(int(j));
                nodes[j].predecessors++;
            } else if (r < 0) {
                nodes[j].successors.push_back(int(i));
                nodes[i].predecessors++;
            }
        }
    }
    std::size_t emitted = 0;
    while (emitted < nodes.size()) {
        bool any = false;
        for (SortNode& node : nodes) {
            // Counts drop during the scan, so a freed node further on goes out in this same pass,
            // while an earlier one waits for the next.
            if (node.done || node.predecessors > 0) continue;
            output.push_back(node.object);
            node.done = true;
            ++emitted;
            any = true;
            for (int s : node.successors) nodes[s].predecessors--;
        }
        // A full scan without output means a cycle. Lowering every count until one reaches zero
        // breaks it, so the loop still ends; counts may then go negative, which the test above
        // accepts.
        if (!any) {
            for (SortNode& node : nodes) node.predecessors--;
        }
    }
    return true;
}

} // namespace reference
