// The sizes a map may have, checked before any size is turned into an integer.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {

// Tiles per side of a map or layer and pixels per side of a tile. Our room map is 23 tiles a
// side; past the limit a file is hostile, and its sizes would overflow the tile arithmetic.
inline constexpr float kTMXMaxSize = 4096;
// Pixels per side of a tileset image, and its margin and spacing.
inline constexpr float kTMXMaxImageSize = 16384;

// False for NaN too.
inline bool isTMXSize(float value) { return value >= 1 && value <= kTMXMaxSize; }
inline bool isTMXSize(const Size& size) { return isTMXSize(size.width) && isTMXSize(size.height); }

} // namespace engine
