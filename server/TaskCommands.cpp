// Tasks: the list offered in a room, the reward for one done, the day's progress.
#include "server/GameCommands.h"

using namespace KessaHouse;

namespace server {

namespace {

// Timed tasks are done once a day in all; in-room tasks once a day in each room.
int64_t taskRoom(bool timing, int64_t room) { return timing ? 0 : room; }

S2C_GetTask getTask(GameContext& ctx, const C2S_GetTask& request)
{
    ctx.requireSelf(request.uid, "task list");
    const int64_t room = request.selfUid > 0 ? request.selfUid : ctx.session.uid;
    const bool timing = request.timing != 0;
    S2C_GetTask reply;
    reply.timing = request.timing;
    for (const auto& task : ctx.storage().tasks()) {
        if (task.timing != timing)
            continue;
        if (ctx.storage().taskDoneCount(ctx.session.uid, taskRoom(timing, room), task.taskId, ctx.day()) == 0)
            reply.taskIds.push_back(static_cast<uint16_t>(task.taskId));
    }
    return reply;
}

S2C_TaskResult taskResult(GameContext& ctx, const C2S_TaskResult& request)
{
    ctx.requireSelf(request.uid, "task reward");
    const auto tasks = ctx.storage().tasks();
    const auto task = std::find_if(tasks.begin(), tasks.end(),
                                   [&](const TaskDef& t) { return t.taskId == request.taskId; });
    if (task == tasks.end())
        throw Refusal{kResultNotFound, "no task " + std::to_string(request.taskId)};
    const int64_t room = taskRoom(task->timing, request.selfUid > 0 ? request.selfUid : ctx.session.uid);
    if (ctx.storage().taskDoneCount(ctx.session.uid, room, task->taskId, ctx.day()) > 0)
        throw Refusal{kResultRefused, "task " + std::to_string(task->taskId) + " already paid today"};
    ctx.storage().addTaskDone(ctx.session.uid, room, task->taskId, ctx.day());
    User me = ctx.me();
    me.points += ctx.config().taskReward;
    ctx.storage().putUser(me);
    S2C_TaskResult reply;
    reply.value0 = ctx.config().taskReward;
    reply.balance = static_cast<int32_t>(me.points);
    return reply;
}

S2C_GetTaskStat getTaskStat(GameContext& ctx, const C2S_GetTaskStat& request)
{
    ctx.requireSelf(request.uid, "task progress");
    S2C_GetTaskStat reply;
    reply.uid = request.uid;
    for (const auto& [taskId, rooms] : ctx.storage().taskRooms(ctx.session.uid, ctx.day()))
        reply.progress[static_cast<uint16_t>(taskId)] = {static_cast<uint16_t>(std::min<size_t>(rooms.size(), 65535))};
    return reply;
}

} // namespace

void registerTaskCommands(GameService& service)
{
    addCommand(service, &getTask);
    addCommand(service, &taskResult);
    addCommand(service, &getTaskStat);
}

} // namespace server
