// The room's furniture order kept between sorts, with the few boxes that changed re-placed in it.
#pragma once

#include "game/room/OrderRects.h"
#include "game/room/ZOrderObject.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ZOrderSort {

// A drag or a drop changes one box (a support and what stands on it: a few); sorting every
// pair again for that costs as much as sorting the room from scratch. The kept order is
// reused while no box changed. When a few changed, each is taken out and put back where every
// pair it forms holds: an order the sort itself could give, since the sort keeps every pair
// whenever that is possible (no cycle) and is then free only in pairs the rule leaves
// unordered. Where no such place exists (a cycle, or a place only a reordering of the others
// would make), the sort's own scans run again over the pair relation kept from the last sort,
// only the moved boxes' pairs evaluated again: exactly the sort's order. Anything else (a
// different set of boxes, too many changes, a NaN) is sorted anew.
class KeptOrder {
public:
    // Kept: no box changed. Replaced: the moved boxes re-placed. Rescanned: the sort's own scan
    // over the pair relation kept between sorts (only the moved boxes' pairs evaluated again),
    // giving exactly the sort's order, cycles included. Sorted: every pair evaluated again.
    enum class Update : uint8_t { Kept, Replaced, Rescanned, Sorted };
    // More changed boxes than this are sorted anew: re-placing costs a pass over the list each.
    static constexpr int kMaxReplaced = 8;

    // The drawing order of input (each object once, in the order the sort would take them):
    // positions in input, back to front. Empty for an empty input.
    const std::vector<int>& update(const std::vector<Object*>& input);
    // How the last update came by its order.
    Update lastUpdate() const { return last_; }
    // Forget the kept order (the next update sorts).
    void clear();

private:
    struct Slot {
        Object* object; // compared, never dereferenced unless it is in the current input
        Rect box;
        bool unsettled; // may have a pair the order breaks or the input order decides
        int inputPosition;
    };

    bool findMoved(const std::vector<Object*>& input);
    bool replaceMoved(const std::vector<Object*>& input);
    bool settleStaying();
    bool orderMoved(const std::vector<Object*>& input);
    void updateRelations();
    PairRelation keptRelation(int a, int b, bool aEarlier) const;
    void rescan();
    void sortAnew(const std::vector<Object*>& input);
    int slotOf(const Object* object) const;
    bool canKeepRelations(const std::vector<Object*>& input) const;

    std::vector<Slot> slots_;                   // the boxes as last ordered
    std::vector<std::pair<const Object*, int>> byAddress_; // slot of each object, by address
    std::vector<int> order_;                    // slots, back to front
    Update last_ = Update::Sorted;
    // The pair relation between slots, rows of words_ 64-bit words (words_ 0: not kept):
    // fixed_ s -> t whatever the input order, amb_ pairs the input order decides (the later
    // one drawn first); fixedPredecessors_ counts the fixed edges into each slot.
    int words_ = 0;
    std::vector<uint64_t> fixed_, amb_;
    std::vector<int32_t> fixedPredecessors_, count_;
    bool relationsFresh_ = false; // the kept relation holds the current boxes of this update
    std::vector<int> positions_, moved_, movedOrder_, list_, oldRank_, slotAt_, positionOf_;
    std::vector<Object*> sorted_;
    SortFindings findings_;
};

} // namespace ZOrderSort
