// The ring of editing buttons around a selected decoration: its sizes, buttons and owner.
#pragma once

#include "engine/base/Geometry.h"

class CircleMenu;

enum CircleMenuSize {
    CircleMenuSizeSmall = 0,  // 236 × 236, "circle1@2x.png"
    CircleMenuSizeMedium = 1, // 316 × 316, "circle2@2x.png"
    CircleMenuSizeLarge = 2,  // 434 × 434, "circle3@2x.png"
};

enum CircleMenuButtonIndex {
    CircleMenuButtonDelete = 0,
    CircleMenuButtonConfirm = 1,
    CircleMenuButtonRotate = 2,
    CircleMenuButtonMove = 3,
};

class CircleMenuDelegate {
public:
    virtual ~CircleMenuDelegate() = default;
    virtual void onCircleMenuClicked(CircleMenu* menu, CircleMenuButtonIndex index) = 0;
    // A step of the move handle, in screen points.
    virtual void onCircleMenuNeedMove(CircleMenu* menu, CircleMenuButtonIndex index, const engine::Vec2& fromPoint,
                                      const engine::Vec2& toPoint) = 0;
};
