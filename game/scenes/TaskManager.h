// The tasks the server offers in the room on screen (in-room and timed lists) and their progress.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/scenes/TaskParse.h"

#include <cstdint>
#include <map>
#include <vector>

namespace engine {
class EventListenerCustom;
}

class TaskManagerDelegate {
public:
    virtual ~TaskManagerDelegate() = default;
    virtual void taskLoadFinished() = 0;
};

class TaskManager {
public:
    using Progress = std::map<uint16_t, std::vector<uint16_t>>;

    static TaskManager* getInstance();
    static void destroyInstance();
    static bool hasInstance();

    // Fills the task table from "Task.json"; a missing or malformed file leaves it empty.
    void parseTask();
    // nullptr for an ID the table does not hold.
    TaskModel* getTask(uint16_t id) const;
    // The tasks on offer: the first timed task, then every in-room task, unknown IDs skipped.
    std::vector<TaskModel*> getTasks() const;
    const TaskTable& getTaskTable() const { return table_; }

    // Empties the in-room list and asks the server for it again.
    bool loadInroomTask();

    void setInroomTasks(std::vector<uint16_t> tasks);
    void setTimingTasks(std::vector<uint16_t> tasks) { timingTasks_ = std::move(tasks); }
    const std::vector<uint16_t>& getInroomTasks() const { return inroomTasks_; }
    const std::vector<uint16_t>& getTimingTasks() const { return timingTasks_; }
    bool hasInroomTasksArrived() const { return inroomArrived_; }
    void clearInroomTask();

    // A task leaves a list only when it is that list's first entry: the server hands tasks out
    // in order, and a later entry is not yet on offer.
    void finishInroomTask(uint16_t id);
    void finishTimingTask(uint16_t id);
    void finishTask(uint16_t id);

    const Progress& getProgress() const { return progress_; }
    void setProgress(Progress progress) { progress_ = std::move(progress); }

    // Not retained; the home scene clears it when it goes.
    void setDelegate(TaskManagerDelegate* delegate) { delegate_ = delegate; }
    TaskManagerDelegate* getDelegate() const { return delegate_; }

private:
    TaskManager();
    ~TaskManager();
    friend struct TaskManagerDeleter;

    TaskTable table_;
    std::vector<uint16_t> inroomTasks_;
    std::vector<uint16_t> timingTasks_;
    bool inroomArrived_ = false;
    Progress progress_;
    TaskManagerDelegate* delegate_ = nullptr;
    engine::RefPtr<engine::EventListenerCustom> loadListener_;
};
