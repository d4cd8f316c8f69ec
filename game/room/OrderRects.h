// Back-to-front drawing order of the boxes in a room.
#pragma once

#include "game/room/ZOrderObject.h"

#include <cstdint>
#include <vector>

namespace ZOrderSort {

// Appends the objects of input to output in drawing order (first drawn first). Every pair is
// ordered by the pair rule; cycles are broken in favour of the objects with the fewest
// remaining predecessors, ties in input order. False, output untouched, for an empty input.
bool orderRects(const std::vector<Object*>& input, std::vector<Object*>& output);

// What a sort learnt beside the order, for keeping that order between sorts.
struct SortFindings {
    // The output as input positions.
    std::vector<int> positions;
    // The output keeps every pair's order: no cycle had to be broken.
    bool keepsEveryPair = false;
    // Per input position: the box has a pair the output does not keep (a broken cycle) or a
    // pair whose order only the input order decides (overlapping footprints the height rules
    // do not settle, which flip when the two change places in the input).
    std::vector<uint8_t> unsettled;
    // The pair relation, where the sort could give it (no NaN): per input position a row of
    // `words` 64-bit words over input positions; successors: the boxes drawn after it in this
    // input order; byInput: the boxes whose pair with it the input order decides.
    int words = 0;
    std::vector<uint64_t> successors, byInput;
};
bool orderRects(const std::vector<Object*>& input, std::vector<Object*>& output, SortFindings& findings);

// The pair rule for two boxes, `earlier` being the one earlier in the input.
enum class PairOrder : uint8_t { None, EarlierFirst, LaterFirst };
struct PairRelation {
    PairOrder order = PairOrder::None;
    bool byInputOrder = false; // the input order decided it (the footprints overlap)
};
PairRelation pairOrder(const Rect& earlier, const Rect& later);

// Inserts each moving box of extra (avatars) into an already sorted list, in order, so that
// later boxes see the earlier ones. A box with no relation to any listed box goes to the front.
void insertMovingObjects(std::vector<Object*>& sorted, const std::vector<Object*>& extra);

} // namespace ZOrderSort
