// Ownership contracts of reference-counted objects and the autorelease pool.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThread.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Reports its own destruction through a flag owned by the test, which must outlive the object. The
// flag can arrive by constructor or by init(), and null means that nothing is reported.
struct Tracked : engine::Ref {
    explicit Tracked(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Tracked() override { if (destroyed_) *destroyed_ = true; }
    bool init(bool* destroyed) { destroyed_ = destroyed; return true; }
    bool* destroyed_;
};

TEST(RefTest, AutoreleasedObjectDiesAtDrainUnlessRetained)
{
    bool keptDestroyed = false, droppedDestroyed = false;
    engine::RefPtr<Tracked> kept = engine::createAutoreleased<Tracked>(&keptDestroyed);
    // The returned pointer is dropped, so the pool's reference is the sole one and the drain
    // destroys this object.
    engine::createAutoreleased<Tracked>(&droppedDestroyed);
    // One reference belongs to the pool and one to kept. The drain takes away the first.
    EXPECT_EQ(kept->getReferenceCount(), 2u);

    engine::AutoreleasePool::getInstance().clear();
    EXPECT_TRUE(droppedDestroyed);
    EXPECT_FALSE(keptDestroyed);
    EXPECT_EQ(kept->getReferenceCount(), 1u);

    kept.reset();
    EXPECT_TRUE(keptDestroyed);
}

TEST(RefTest, RefPtrCopyMoveAndReassignKeepCountsRight)
{
    bool destroyed = false;
    auto* object = new Tracked(&destroyed);
    {
        engine::RefPtr<Tracked> a(object);
        object->release(); // a holds the only reference now
        engine::RefPtr<Tracked> b = a;
        EXPECT_EQ(object->getReferenceCount(), 2u);
        // A move hands the reference over, so the count stays at 2 and the source is left empty.
        engine::RefPtr<Tracked> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(object->getReferenceCount(), 2u);
        a = c; // self-equal pointer assignment must not drop the object
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    // At the end of the block a and c each give back one reference, while b, already emptied by
    // the move, gives back none.
    EXPECT_TRUE(destroyed);
}

TEST(MainThreadTest, QueuedFunctionsRunOnlyAtTheNextDrainInOrder)
{
    std::vector<int> ran;
    engine::runOnMainThread([&] {
        ran.push_back(1);
        // Queued while draining: waits for the next drain.
        engine::runOnMainThread([&] { ran.push_back(3); });
    });
    std::thread worker([&] { engine::runOnMainThread([&] { ran.push_back(2); }); });
    // Joining before the drain ensures that the worker's function is queued, and queued after the
    // first one, so the expected order is fixed.
    worker.join();
    EXPECT_TRUE(ran.empty());

    engine::drainMainThreadQueue();
    // The 3 is missing because a drain leaves functions queued during it for the following one. A
    // function that queues itself again therefore cannot keep a drain going for ever.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    engine::drainMainThreadQueue();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadTest, DiscardDropsQueuedFunctionsWithoutRunningThem)
{
    int runs = 0;
    engine::runOnMainThread([&] { ++runs; });
    engine::discardMainThreadQueue();
    // Draining after the discard shows that the function is really gone and not merely postponed.
    engine::drainMainThreadQueue();
    EXPECT_EQ(runs, 0);
}

} // namespace
