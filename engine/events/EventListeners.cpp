// Factories of the listener kinds.
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouch.h"

namespace engine {

// Each create allocates its listener through a private constructor and hands its first reference
// to the autorelease pool, so the caller does not release it and must retain or register it to
// keep it.
EventListenerCustom* EventListenerCustom::create(const std::string& eventName, Callback callback)
{
    auto* listener = new EventListenerCustom(eventName, std::move(callback));
    listener->autorelease();
    return listener;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->autorelease();
    return listener;
}

} // namespace engine
