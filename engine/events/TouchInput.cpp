// Touch bookkeeping between the platform's reports and the dispatcher.
#include "engine/events/TouchInput.h"

#include "engine/events/EventDispatcher.h"

namespace engine {

// Turns platform reports into Touch objects that stay in active_ from began until ended or
// cancelled, so listeners see the same object throughout a gesture. Each report updates its
// touches by finger id, and they go out together in one event. Reports for unknown ids are
// dropped, which covers fingers whose began was held back.
TouchInput::TouchInput(EventDispatcher* dispatcher, std::function<bool()> heldBack)
    : dispatcher_(dispatcher), heldBack_(std::move(heldBack))
{
}

void TouchInput::dispatch(EventTouch::EventCode code, const std::vector<RefPtr<Touch>>& touches)
{
    if (touches.empty()) return;
    std::vector<Touch*> raw;
    raw.reserve(touches.size());
    for (const auto& touch : touches) raw.push_back(touch.get());
    EventTouch event(code, std::move(raw));
    dispatcher_->dispatchEvent(&event);
}

void TouchInput::handleTouches(EventTouch::EventCode code, const std::vector<TouchPoint>& points)
{
    bool heldBack = heldBack_ && heldBack_();
    std::vector<RefPtr<Touch>> touches;
    for (const TouchPoint& point : points) {
        auto it = active_.find(point.id);
        if (code == EventTouch::EventCode::BEGAN) {
            if (it != active_.end() || heldBack) continue; // a finger already down, or a fade
            RefPtr<Touch> touch = new Touch();
            touch->release(); // the RefPtr holds the only reference
            touch->setTouchInfo(point.id, point.location, point.locationInView);
            active_.emplace(point.id, touch);
            touches.push_back(touch);
        } else {
            if (it == active_.end()) continue;
            it->second->setTouchInfo(point.id, point.location, point.locationInView);
            touches.push_back(it->second);
            // The local list still holds a reference, so the touch survives until its last event
            // has been dispatched.
            if (code != EventTouch::EventCode::MOVED) active_.erase(it);
        }
    }
    if (heldBack) {
        // The touches were already updated above, so a later cancel still carries current
        // locations.
        if (code == EventTouch::EventCode::MOVED) return;
        if (code == EventTouch::EventCode::ENDED) code = EventTouch::EventCode::CANCELLED;
    }
    dispatch(code, touches);
}

void TouchInput::cancelAll()
{
    std::vector<RefPtr<Touch>> touches;
    for (auto& [id, touch] : active_) touches.push_back(touch);
    // Cleared before dispatching, so a handler that comes back here finds no live touches to
    // cancel twice.
    active_.clear();
    dispatch(EventTouch::EventCode::CANCELLED, touches);
}

} // namespace engine
