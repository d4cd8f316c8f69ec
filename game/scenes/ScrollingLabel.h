// A label in a clip area: centred or left when it fits, scrolled forever when it is wider.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace ScrollingLabel {

// How long one leftward pass of an overflow takes: 80 points a second.
float passDuration(float overflow);

// Puts `label` (anchor (0, 0.5)) in a clip of `clipSize` at full opacity, stopping what it ran
// before. A label that fits sits centred when `centreWhenFits`, else at the left; a wider one is
// shown, waits 1.5 s, moves left by its overflow, waits 0.8 s, fades out in 0.8 s, jumps back,
// waits 0.4 s and fades in again in 0.5 s, forever.
void place(engine::Node* label, const engine::Size& clipSize, bool centreWhenFits);

} // namespace ScrollingLabel
