// Tap and drag recognition on one node.
#include "game/room/SingleTouchRecognizer.h"

#include "engine/events/Touch.h"
#include "game/room/SingleTouchDelegate.h"

#include <cmath>

namespace {
// Finger travel (|dx| + |dy| of one step) below which a touch still counts as a tap.
constexpr float kMoveThreshold = 5;
} // namespace

// Sorts the touches on a node into taps and drags. Each touch begins with cleared state, move
// steps record whether the finger has travelled, and finish turns the outcome into at most one
// closing call. The delegate is cast at each use, so one that is not a SingleTouchDelegate gets
// none of these calls.
SingleTouchRecognizer* SingleTouchRecognizer::create(engine::Node* node, GestureDelegate* delegate)
{
    return engine::createAutoreleased<SingleTouchRecognizer>(node, delegate);
}

bool SingleTouchRecognizer::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    moved_ = false;
    hasPrevious_ = false;
    return GestureRecognizer::onTouchBegan(touch, event);
}

void SingleTouchRecognizer::onTouchMoved(engine::Touch* touch, engine::Event* event)
{
    if (!isForNode(event)) return;
    engine::Vec2 location = touch->getLocation();
    // The first move only sets the reference point, giving a delta of zero.
    if (!hasPrevious_) {
        previous_ = location;
        hasPrevious_ = true;
    }
    engine::Vec2 delta = location - previous_;
    previous_ = location;
    // Once set, the flag lasts until the touch finishes, so a finger that returns to its start
    // still counts as a drag.
    if (std::fabs(delta.x) + std::fabs(delta.y) > kMoveThreshold) moved_ = true;
    if (mode_ == 0) {
        // Steps below the threshold are reported too, so these calls can come before a tap.
        if (auto* single = dynamic_cast<SingleTouchDelegate*>(delegate_)) single->onSingleTouchMoving(touch, event);
    }
}

void SingleTouchRecognizer::onTouchEnded(engine::Touch* touch, engine::Event* event)
{
    finish(touch, event, false);
}

void SingleTouchRecognizer::onTouchCancelled(engine::Touch* touch, engine::Event* event)
{
    finish(touch, event, true);
}

void SingleTouchRecognizer::finish(engine::Touch* touch, engine::Event* event, bool cancelled)
{
    if (!isForNode(event)) return;
    auto* single = dynamic_cast<SingleTouchDelegate*>(delegate_);
    // The flag is copied and cleared before the delegate is called, so isMoved already reads false
    // inside the callback.
    bool moved = moved_;
    moved_ = false;
    hasPrevious_ = false;
    if (!single) return;
    if (!moved && !cancelled) {
        single->onSingleTapped(touch, event);
    } else if (moved && mode_ == 0) {
        // A cancelled touch that never moved matches neither branch and ends without a report.
        single->onSingleTouchMoved(touch, event);
    }
}

void SingleTouchRecognizer::removeTouchEvent() { removeListener(); }
