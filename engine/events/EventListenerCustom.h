// Listener for one custom event name.
#pragma once

#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

#include <functional>

namespace engine {

// Ties a callback to an event name by handing that name to the base as the listener id, so both
// names refer to one stored string.
class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName, Callback callback);

    const std::string& getEventName() const { return getListenerId(); }
    // A listener created without a callback is skipped, since calling an empty std::function
    // throws.
    void onEvent(EventCustom* event) const { if (callback_) callback_(event); }

private:
    EventListenerCustom(const std::string& name, Callback callback)
        : EventListener(Type::CUSTOM, name), callback_(std::move(callback)) {}

    Callback callback_;
};

} // namespace engine
