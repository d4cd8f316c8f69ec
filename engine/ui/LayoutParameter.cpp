// Placement by alignment code: the keypad of the layout format.
#include "engine/ui/LayoutParameter.h"

namespace engine::ui {

Vec2 LayoutParameter::positionFor(Size parent, Size child, Vec2 anchor) const
{
    int code = static_cast<int>(align_);
    if (code < 1 || code > 9) return {};
    int column = (code - 1) % 3; // 0 left, 1 centre, 2 right
    int row = (code - 1) / 3;    // 0 top, 1 middle, 2 bottom
    float left = 0, bottom = 0;  // the child's bounding-box corner
    switch (column) {
    case 0: left = margin_.left; break;
    case 1: left = (parent.width - child.width) / 2 + margin_.left - margin_.right; break;
    case 2: left = parent.width - child.width - margin_.right; break;
    }
    switch (row) {
    case 0: bottom = parent.height - child.height - margin_.top; break;
    case 1: bottom = (parent.height - child.height) / 2 + margin_.bottom - margin_.top; break;
    case 2: bottom = margin_.bottom; break;
    }
    return {left + anchor.x * child.width, bottom + anchor.y * child.height};
}

} // namespace engine::ui
