// Touch location bookkeeping.
#include "engine/events/Touch.h"

namespace engine {

// Moves the current location into the previous one before storing the new: calls with A, B, C
// leave start A, previous B, current C.
void Touch::setTouchInfo(int id, const Vec2& location, const Vec2& locationInView)
{
    id_ = id;
    if (!started_) {
        started_ = true;
        startLocation_ = previousLocation_ = location;
        startLocationInView_ = previousLocationInView_ = locationInView;
    } else {
        previousLocation_ = location_;
        previousLocationInView_ = locationInView_;
    }
    location_ = location;
    locationInView_ = locationInView;
}

} // namespace engine
