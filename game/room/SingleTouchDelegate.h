// The receiver of one node's taps and drags.
#pragma once

#include "game/room/GestureDelegate.h"

class SingleTouchDelegate : public GestureDelegate {
public:
    // A finger moving over the node (drags only).
    virtual void onSingleTouchMoving(engine::Touch* touch, engine::Event* event) {}
    // A drag finished, lifted or cancelled (drags only).
    virtual void onSingleTouchMoved(engine::Touch* touch, engine::Event* event) {}
    // A touch lifted without having moved.
    virtual void onSingleTapped(engine::Touch* touch, engine::Event* event) {}
};
