// A box that takes part in depth ordering.
#pragma once

#include "game/room/ZOrderRect.h"

#include <string>

namespace ZOrderSort {

// Carries one box for depth ordering: outsiders read it, subclasses get a writable reference
// through box(), and the virtual destructor allows deletion through an Object pointer.
class Object {
public:
    Object() = default;
    explicit Object(const Rect& rect) : rect_(rect) {}
    Object(float x, float y, float z, float xw, float yl, float zh) : rect_{x, y, z, xw, yl, zh} {}
    virtual ~Object() = default;

    const Rect& getRect() const { return rect_; }
    std::string toString() const { return ZOrderSort::toString(rect_); }

protected:
    Rect& box() { return rect_; }

private:
    Rect rect_;
};

} // namespace ZOrderSort
