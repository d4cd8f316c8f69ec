// The task lists and the hand-over to the home scene when the in-room list has arrived.
#include "game/scenes/TaskManager.h"

#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Director.h"
#include "game/app/EventNames.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/JsonParse.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"

#include <algorithm>
#include <memory>

// Keeps the task table and the two lists of task IDs on offer, and tells the delegate when a load
// has succeeded. loadInroomTask empties the in-room list and sends the request; setInroomTasks
// stores the answer and marks it as arrived. The EVENT_TASK_LOAD listener passes the news on only
// with that mark set, so the list has to be stored before the event is handled. One instance,
// built on first use, is owned by a static pointer.
struct TaskManagerDeleter {
    void operator()(TaskManager* manager) const { delete manager; }
};

namespace {
std::unique_ptr<TaskManager, TaskManagerDeleter>& slot()
{
    // The destructor is private, so the pointer needs the befriended deleter instead of the
    // default one.
    static std::unique_ptr<TaskManager, TaskManagerDeleter> instance;
    return instance;
}

void dropFirst(std::vector<uint16_t>& list, uint16_t id)
{
    // With {5, 7} in the list, 7 changes nothing and 5 leaves {7}; an empty list is left alone.
    if (!list.empty() && list.front() == id) list.erase(list.begin());
}
} // namespace

TaskManager* TaskManager::getInstance()
{
    if (!slot()) slot().reset(new TaskManager());
    return slot().get();
}

void TaskManager::destroyInstance()
{
    slot().reset();
}

bool TaskManager::hasInstance()
{
    return slot() != nullptr;
}

TaskManager::TaskManager()
{
    parseTask();
    auto* listener = engine::EventListenerCustom::create(EVENT_TASK_LOAD, [this](engine::EventCustom* event) {
        const auto* info = static_cast<const ResponseInfo*>(event->getUserData());
        if (!info || info->result != 0 || !inroomArrived_ || !delegate_) return;
        // Asked again when it runs: the scene may have gone meanwhile and cleared itself.
        engine::runOnMainThread([] {
            // The manager is looked up again rather than captured, because it may have been
            // destroyed meanwhile; a newly built one has no delegate, so nothing is called.
            TaskManager* manager = TaskManager::getInstance();
            if (manager->delegate_) manager->delegate_->taskLoadFinished();
        });
    });
    loadListener_ = listener;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
}

TaskManager::~TaskManager()
{
    // The listener's lambda holds `this`, so it must not stay registered once the manager is gone.
    if (loadListener_) {
        if (auto* dispatcher = engine::Director::getInstance()->getEventDispatcher())
            dispatcher->removeEventListener(loadListener_.get());
    }
}

void TaskManager::parseTask()
{
    table_ = parseTaskTable(JsonParse::readFile("Task.json"));
}

TaskModel* TaskManager::getTask(uint16_t id) const
{
    auto it = table_.find(id);
    return it == table_.end() ? nullptr : it->second.get();
}

std::vector<TaskModel*> TaskManager::getTasks() const
{
    std::vector<TaskModel*> tasks;
    auto offer = [&](uint16_t id) {
        if (TaskModel* task = getTask(id)) tasks.push_back(task);
    };
    // Timed {3, 4} and in-room {8, 9} give 3, 8, 9. An ID in both places is offered twice.
    if (!timingTasks_.empty()) offer(timingTasks_.front());
    for (uint16_t id : inroomTasks_) offer(id);
    return tasks;
}

bool TaskManager::loadInroomTask()
{
    inroomTasks_.clear();
    // Lowered before the request goes out, so a load event that comes before the new list does not
    // reach the delegate.
    inroomArrived_ = false;
    return SocketProxy::getInstance()->loadTask(CharacterManager::getInstance()->getOwnUserId(), FriendManager::getInstance()->getRoomOwnerID(), 0);
}

void TaskManager::setInroomTasks(std::vector<uint16_t> tasks)
{
    inroomTasks_ = std::move(tasks);
    inroomArrived_ = true;
}

void TaskManager::clearInroomTask()
{
    inroomTasks_.clear();
    inroomArrived_ = false;
}

void TaskManager::finishInroomTask(uint16_t id)
{
    dropFirst(inroomTasks_, id);
}

void TaskManager::finishTimingTask(uint16_t id)
{
    dropFirst(timingTasks_, id);
}

void TaskManager::finishTask(uint16_t id)
{
    finishTimingTask(id);
    finishInroomTask(id);
}
