// Back-to-front drawing order of the boxes in a room.
#pragma once

#include "game/room/ZOrderObject.h"

#include <vector>

namespace ZOrderSort {

// Appends the objects of input to output in drawing order (first drawn first). Every pair is
// ordered by the pair rule; cycles are broken in favour of the objects with the fewest
// remaining predecessors, ties in input order. False, output untouched, for an empty input.
bool orderRects(const std::vector<Object*>& input, std::vector<Object*>& output);

// Inserts each moving box of extra (avatars) into an already sorted list, in order, so that
// later boxes see the earlier ones. A box with no relation to any listed box goes to the front.
void insertMovingObjects(std::vector<Object*>& sorted, const std::vector<Object*>& extra);

} // namespace ZOrderSort
