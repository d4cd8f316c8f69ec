// Tasks: the list offered in a room, the reward for one done, the day's progress.
#include "server/GameCommands.h"

#include <algorithm>

using namespace KessaHouse;

namespace server {

namespace {

int64_t roomOf(const GameContext& ctx, int64_t selfUid) { return selfUid > 0 ? selfUid : ctx.session.uid; }

// A task is on offer in a room whose items (or whose owner, for a visitor) can carry its
// bubble, once a day in each room.
bool offeredIn(GameContext& ctx, const TaskRule& task, int64_t room)
{
    const ContentLibrary& content = ctx.env.content;
    return roomOffers(task, ctx.storage().room(room), [&](int32_t id) { return content.decorationFacts(id); },
                      room != ctx.session.uid);
}

S2C_GetTask getTask(GameContext& ctx, const C2S_GetTask& request)
{
    ctx.requireSelf(request.uid, "task list");
    const int64_t room = roomOf(ctx, request.selfUid);
    S2C_GetTask reply;
    reply.timing = request.timing;
    // Every task belongs to a room; the timed list stays empty.
    if (request.timing != 0)
        return reply;
    for (const auto& task : ctx.env.content.tasks()) {
        if (offeredIn(ctx, task, room) && ctx.storage().taskDoneCount(ctx.session.uid, room, task.taskId, ctx.day()) == 0)
            reply.taskIds.push_back(static_cast<uint16_t>(task.taskId));
    }
    return reply;
}

S2C_TaskResult taskResult(GameContext& ctx, const C2S_TaskResult& request)
{
    ctx.requireSelf(request.uid, "task reward");
    const auto& tasks = ctx.env.content.tasks();
    const auto task = std::find_if(tasks.begin(), tasks.end(),
                                   [&](const TaskRule& t) { return t.taskId == request.taskId; });
    const int64_t room = roomOf(ctx, request.selfUid);
    if (task == tasks.end() || !offeredIn(ctx, *task, room))
        throw Refusal{kResultNotFound, "no task " + std::to_string(request.taskId) + " in room " + std::to_string(room)};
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
