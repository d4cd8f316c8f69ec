// Splits a picture into the nine patches of a nine-slice and places them over a target size.
#pragma once

#include "engine/base/Geometry.h"

#include <vector>

namespace engine::ui {

struct NineSlicePatch {
    Rect source;      // picture pixels, origin at the picture's top-left
    Rect destination; // local design points, origin at the bottom-left, y up
};

// `picture` is the picture's size; `centre` the stretchable centre in its pixels (measured from
// its top-left, clamped to the picture). The corners keep their size unless the target is too
// small to hold two of them, in which case both shrink in proportion. Empty patches are left out.
std::vector<NineSlicePatch> nineSlicePatches(Size picture, Rect centre, Size target);

} // namespace engine::ui
