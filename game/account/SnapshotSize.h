// The picture size of an avatar snapshot: a 20-point margin round it, and a floor for small ones.
#pragma once

#include "engine/base/Geometry.h"

namespace SnapshotSize {

inline constexpr float kMinWidth = 300.0f;
inline constexpr float kMinHeight = 432.0f;
inline constexpr float kMargin = 20.0f;

// (width + 40, height + 40), at least 300 × 432.
inline engine::Size forAvatar(const engine::Size& avatar)
{
    const float width = avatar.width + 2 * kMargin;
    const float height = avatar.height + 2 * kMargin;
    return {width < kMinWidth ? kMinWidth : width, height < kMinHeight ? kMinHeight : height};
}

} // namespace SnapshotSize
