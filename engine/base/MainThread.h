// The one thread-safe entry into the engine: queue a function for the main thread.
#pragma once

#include <functional>

namespace engine {

// Queues `function` to run at the start of the next frame, whichever thread calls it
// (the main thread included: it never runs inside the call).
void runOnMainThread(std::function<void()> function);

// Runs everything queued before the call; functions queued meanwhile wait for the next frame.
// Called by the frame loop only.
void drainMainThreadQueue();

// Drops everything queued without running it (the director's teardown between tests, where
// queued functions may refer to objects that are gone).
void discardMainThreadQueue();

} // namespace engine
