// The task script reader.
#include "game/scenes/TaskParse.h"

#include <algorithm>

namespace {
// Turns the parsed document into a table of task records keyed by ID, passing over bad data
// instead of failing. parseTaskTable walks the tasks and parseAction builds the script of each one
// that has it. Both read single fields through small helpers that fall back to 0, an empty string
// or null. RapidJSON's FindMember needs an object, so a value is checked with IsObject before it
// reaches a helper.
int intOf(const rapidjson::Value& object, const char* key)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return 0;
    if (it->value.IsInt()) return it->value.GetInt();
    if (it->value.IsInt64()) return static_cast<int>(it->value.GetInt64());
    if (it->value.IsUint()) return static_cast<int>(it->value.GetUint());
    // A number written as 3.0 is a double to RapidJSON, so it ends here and counts as 0.
    return 0;
}

std::string textOf(const rapidjson::Value& object, const char* key)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return {};
    // The length is passed along so that text holding a zero character is not cut short.
    return {it->value.GetString(), it->value.GetStringLength()};
}

const rapidjson::Value* arrayOf(const rapidjson::Value& object, const char* key)
{
    auto it = object.FindMember(key);
    // The pointer leads into the document and is good only as long as the document lives.
    return it != object.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

ActionModel* parseAction(const rapidjson::Value& json)
{
    ActionModel* action = ActionModel::create();
    action->description = textOf(json, "description");
    if (const auto* objects = arrayOf(json, "objects")) {
        for (const auto& entry : objects->GetArray()) {
            if (!entry.IsObject()) continue;
            ObjectModel* object = ObjectModel::create();
            object->objectId = intOf(entry, "object_id");
            object->categoryId = intOf(entry, "category_id");
            object->bubble = textOf(entry, "bubble");
            object->bubbleRule = textOf(entry, "bubble_rule");
            action->objects.emplace_back(object);
        }
    }
    if (const auto* steps = arrayOf(json, "animations")) {
        for (const auto& entry : steps->GetArray()) {
            if (!entry.IsObject()) continue;
            AnimationModel* step = AnimationModel::create();
            step->which = textOf(entry, "which");
            step->doing = textOf(entry, "do");
            auto times = entry.FindMember("times");
            // Whole and fractional numbers both count: 1.5 stays 1.5 and -2 becomes 0. Anything
            // else leaves the default 0.
            if (times != entry.MemberEnd() && times->value.IsNumber())
                step->times = std::max(0.0f, static_cast<float>(times->value.GetDouble()));
            action->animations.emplace_back(step);
        }
    }
    return action;
}
} // namespace

TaskTable parseTaskTable(const rapidjson::Value& document)
{
    TaskTable table;
    if (!document.IsObject()) return table;
    const auto* tasks = arrayOf(document, "task");
    if (!tasks) return table;
    for (const auto& entry : tasks->GetArray()) {
        if (!entry.IsObject()) continue;
        TaskModel* task = TaskModel::create();
        task->taskId = static_cast<uint16_t>(intOf(entry, "id"));
        task->taskType = static_cast<uint16_t>(intOf(entry, "generate"));
        auto action = entry.FindMember("action");
        // An "action" that is not an object leaves the pointer null, which marks a task without a
        // script.
        if (action != entry.MemberEnd() && action->value.IsObject()) task->action = parseAction(action->value);
        // The table's RefPtr takes a reference, which keeps the autoreleased task alive.
        table[task->taskId] = task;
    }
    return table;
}
