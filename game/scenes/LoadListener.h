// The listener a list panel keeps for its load event while it is on screen.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerCustom.h"

#include <functional>

// Adds the listener only when there is none yet, so a panel asking again (reload, re-entry)
// still hears each answer once. `loaded` learns whether the request succeeded.
void listenForLoad(engine::RefPtr<engine::EventListenerCustom>& listener, const char* event,
                   std::function<void(bool success)> loaded);

// Removes the listener (the panel leaves the screen); the next listenForLoad adds it again.
void stopListeningForLoad(engine::RefPtr<engine::EventListenerCustom>& listener);
