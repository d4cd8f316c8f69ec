// The task lists: which finishing removes what, and the delegate told on the main thread once
// the in-room list has arrived.
#include "tests/support/EngineTest.h"

#include "engine/base/MainThread.h"
#include "game/app/EventNames.h"
#include "game/protocol/ResponseInfo.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/scenes/TaskManager.h"

namespace {

// Drives the shared TaskManager through its public calls and checks its two lists and the
// delegate's call count. SetUp drops any leftover instance once the engine is up, and TearDown
// drops it again before the engine goes, so getInstance builds a fresh manager in each test. Load
// results travel as custom events through the Director's dispatcher, and the delegate's call shows
// only after drainMainThreadQueue.
class TaskStateTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        TaskManager::destroyInstance();
    }
    void TearDown() override
    {
        TaskManager::destroyInstance();
        EngineTest::TearDown();
    }
};

TEST_F(TaskStateTest, FinishingRemovesOnlyAFirstEntry)
{
    using List = std::vector<uint16_t>;
    struct Case {
        const char* what;
        void (TaskManager::*finish)(uint16_t);
        uint16_t id;
        // The lists left over from {1, 2, 1} in the room and {1} timed. Finishing 1 matches both
        // heads and leaves {2, 1} and {}; finishing 2 matches neither head, so both lists stay
        // whole.
        List inroom, timing;
    } cases[] = {
        {"task: first of both", &TaskManager::finishTask, 1, {2, 1}, {}},
        {"task: later entries stay", &TaskManager::finishTask, 2, {1, 2, 1}, {1}},
        {"in-room only", &TaskManager::finishInroomTask, 1, {2, 1}, {1}},
        {"timing only", &TaskManager::finishTimingTask, 1, {1, 2, 1}, {}},
        {"unknown", &TaskManager::finishTask, 9, {1, 2, 1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskManager* tasks = TaskManager::getInstance();
        // Both lists are filled again for every case, since one manager serves the whole loop.
        tasks->setInroomTasks({1, 2, 1});
        tasks->setTimingTasks({1});
        (tasks->*c.finish)(c.id);
        EXPECT_EQ(tasks->getInroomTasks(), c.inroom);
        EXPECT_EQ(tasks->getTimingTasks(), c.timing);
    }
}

class RecordingDelegate : public TaskManagerDelegate {
public:
    void taskLoadFinished() override { ++finished; }
    int finished = 0;
};

TEST_F(TaskStateTest, DelegateHearsOfTheInroomListOnTheMainThread)
{
    TaskManager* tasks = TaskManager::getInstance();
    RecordingDelegate delegate;
    tasks->setDelegate(&delegate);
    auto post = [](int result) {
        // The info lives on this stack frame, so a listener has to read it during the dispatch and
        // not from the queue.
        ResponseInfo info{result, 0, 0};
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_TASK_LOAD, &info);
    };

    post(0); // the in-room list has not arrived: nothing to place
    engine::drainMainThreadQueue();
    EXPECT_EQ(delegate.finished, 0);

    tasks->setInroomTasks({4});
    post(-1);
    engine::drainMainThreadQueue();
    EXPECT_EQ(delegate.finished, 0) << "a failed load places nothing";

    post(0);
    // Still zero before the drain: the event only queues the call.
    EXPECT_EQ(delegate.finished, 0);
    engine::drainMainThreadQueue();
    EXPECT_EQ(delegate.finished, 1);

    post(0);
    // The delegate is looked up when the queued call runs, so clearing it after the post is enough
    // to stop the call.
    tasks->setDelegate(nullptr); // the scene went before the queue ran
    engine::drainMainThreadQueue();
    EXPECT_EQ(delegate.finished, 1);

    // Clearing empties the list and also takes back its arrived state.
    tasks->clearInroomTask();
    EXPECT_TRUE(tasks->getInroomTasks().empty());
    EXPECT_FALSE(tasks->hasInroomTasksArrived());
}

} // namespace
