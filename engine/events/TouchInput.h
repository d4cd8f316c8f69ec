// The platform layer's entry for touches: keeps the live touches and dispatches touch events.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/events/Event.h"
#include "engine/events/Touch.h"

#include <functional>
#include <map>
#include <vector>

namespace engine {

class EventDispatcher;

// One finger as the platform reports it: its id, the location in design points (y up) and
// the location in view coordinates (window pixels, y down).
struct TouchPoint {
    int id = 0;
    Vec2 location;
    Vec2 locationInView;
};

// While `heldBack` answers true (a scene transition) new touches are ignored, moves are not
// delivered, and touches that end are delivered as cancelled, so nothing acts on a touch
// during a fade.
class TouchInput {
public:
    TouchInput(EventDispatcher* dispatcher, std::function<bool()> heldBack);

    void handleTouches(EventTouch::EventCode code, const std::vector<TouchPoint>& points);
    void handleTouchesBegin(const std::vector<TouchPoint>& points) { handleTouches(EventTouch::EventCode::BEGAN, points); }
    void handleTouchesMove(const std::vector<TouchPoint>& points) { handleTouches(EventTouch::EventCode::MOVED, points); }
    void handleTouchesEnd(const std::vector<TouchPoint>& points) { handleTouches(EventTouch::EventCode::ENDED, points); }
    void handleTouchesCancel(const std::vector<TouchPoint>& points) { handleTouches(EventTouch::EventCode::CANCELLED, points); }

    // Cancels every live touch (the application going to the background).
    void cancelAll();
    std::size_t getActiveTouchCount() const { return active_.size(); }

private:
    void dispatch(EventTouch::EventCode code, const std::vector<RefPtr<Touch>>& touches);

    EventDispatcher* dispatcher_;
    std::function<bool()> heldBack_;
    std::map<int, RefPtr<Touch>> active_;
};

} // namespace engine
