// Tap and drag recognition on one node.
#pragma once

#include "game/room/GestureRecognizer.h"

#include "engine/base/Geometry.h"

// 0: taps and drags are reported; any other value: taps only.
using SingleTouchMode = int;

class SingleTouchRecognizer : public GestureRecognizer {
public:
    static SingleTouchRecognizer* create(engine::Node* node, GestureDelegate* delegate);
    bool init(engine::Node* node, GestureDelegate* delegate) { return initWithNodeDelegate(node, delegate); }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // A cancelled touch never taps (cancellations come from transitions and the game going to
    // the background); a drag in progress ends as a drag.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    virtual void removeTouchEvent();

    SingleTouchMode getMode() const { return mode_; }
    void setMode(SingleTouchMode mode) { mode_ = mode; }
    bool isMoved() const { return moved_; }

private:
    void finish(engine::Touch* touch, engine::Event* event, bool cancelled);

    bool moved_ = false;
    bool hasPrevious_ = false;
    engine::Vec2 previous_;
    SingleTouchMode mode_ = 0;
};
