// The receivers of a node's own touch recognition.
#pragma once

namespace engine {
class Event;
class Touch;
} // namespace engine

class GestureDelegate {
public:
    virtual ~GestureDelegate() = default;
    // Whether the touch is claimed; claimed by default.
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event) { return true; }
};
