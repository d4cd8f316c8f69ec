// Mutex-guarded queue of functions for the main thread.
#include "engine/base/MainThread.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {
// Any thread may add to this queue, and the drain swaps it out under the mutex before running it.
// Functions therefore run unlocked and may queue more.
std::mutex queueMutex;
std::vector<std::function<void()>> queue;
} // namespace

void runOnMainThread(std::function<void()> function)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back(std::move(function));
}

void drainMainThreadQueue()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        batch.swap(queue);
    }
    for (auto& function : batch) {
        function();
    }
}

void discardMainThreadQueue()
{
    // Declared outside the lock's scope, so captured objects are destroyed after unlocking.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        dropped.swap(queue);
    }
}

} // namespace engine
