// Load listeners.
#include "game/scenes/LoadListener.h"

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/protocol/ResponseInfo.h"

#include <utility>

// Turns a load event into a plain success flag and keeps its listener in a reference owned by the
// caller, where null means not listening.
void listenForLoad(engine::RefPtr<engine::EventListenerCustom>& listener, const char* event,
                   std::function<void(bool success)> loaded)
{
    if (listener) return;
    listener = engine::EventListenerCustom::create(event, [loaded = std::move(loaded)](engine::EventCustom* e) {
        // An event without data counts as a failure, as does a nonzero result.
        const auto* info = static_cast<const ResponseInfo*>(e->getUserData());
        loaded(info && info->result == 0);
    });
    // A fixed-priority listener is tied to no node, so it stays until stopListeningForLoad removes
    // it.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener.get(), 1);
}

void stopListeningForLoad(engine::RefPtr<engine::EventListenerCustom>& listener)
{
    if (!listener) return;
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener.get());
    listener = nullptr;
}
