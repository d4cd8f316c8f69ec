// Where a child of a relative layout goes: an alignment code and margins.
#pragma once

#include "engine/ui/LayoutData.h"

namespace engine::ui {

class LayoutParameter {
public:
    LayoutParameter() = default;
    LayoutParameter(Align align, Margin margin) : align_(align), margin_(margin) {}

    void setAlign(Align align) { align_ = align; }
    Align getAlign() const { return align_; }
    void setMargin(const Margin& margin) { margin_ = margin; }
    const Margin& getMargin() const { return margin_; }
    bool isAligned() const { return align_ != Align::None; }

    // The position (of the anchor) that puts a child whose bounding box has `childSize`
    // where this parameter says inside a parent of `parentSize`.
    Vec2 positionFor(Size parentSize, Size childSize, Vec2 anchor) const;

private:
    Align align_ = Align::None;
    Margin margin_;
};

} // namespace engine::ui
