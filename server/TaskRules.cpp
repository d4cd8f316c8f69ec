// Reading the task placement rules and matching them against a room.
#include "server/TaskRules.h"

#if defined(__clang__)
#pragma clang diagnostic ignored "-Wambiguous-reversed-operator"
#endif
#include <rapidjson/document.h>

#include <map>

namespace server {

namespace {

// Turns the task document into rules and tells whether a room fits one of them. readTaskRules
// collects the entries in a map keyed by task ID and returns them as a list. roomOffers then tries
// a task's object rules through objectMatches until one fits, asking the facts callback about each
// item's category and bubble. A missing field or one of the wrong type reads as 0 or empty text,
// and the matching treats 0 as "not given".
int32_t intOf(const rapidjson::Value& object, const char* key)
{
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

std::string textOf(const rapidjson::Value& object, const char* key)
{
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

bool objectMatches(int32_t taskId, const TaskObjectRule& rule,
                   const std::vector<KessaHouse::Protocol_FurnitureItem>& items, const DecorationLookup& facts,
                   bool visited)
{
    // The category only switches the item search on here; it is not compared with the item's own
    // category. What counts is that the item's bubble belongs to this task.
    if (!rule.all)
        return (rule.objectId == kOwnerObjectId && visited) ||
               (rule.categoryId > 0 && std::any_of(items.begin(), items.end(), [&](const auto& item) {
                    return facts(item.itemId).bubbleId == taskId;
                }));
    // An object ID takes precedence over a category: with object 5 and category 3, a room holding
    // only other items of category 3 does not match.
    if (rule.objectId > 0)
        return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.itemId == rule.objectId; });
    if (rule.categoryId > 0)
        return std::any_of(items.begin(), items.end(),
                           [&](const auto& item) { return facts(item.itemId).category == rule.categoryId; });
    return false;
}

} // namespace

std::vector<TaskRule> readTaskRules(const std::string& json)
{
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    std::map<int32_t, TaskRule> byId;
    if (doc.HasParseError() || !doc.IsObject())
        return {};
    auto list = doc.FindMember("task");
    if (list == doc.MemberEnd() || !list->value.IsArray())
        return {};
    for (const auto& entry : list->value.GetArray()) {
        if (!entry.IsObject())
            continue;
        auto action = entry.FindMember("action");
        if (action == entry.MemberEnd() || !action->value.IsObject())
            continue;
        TaskRule task;
        // Entries without an integer ID all land on key 0, so the last of them is the one kept.
        task.taskId = intOf(entry, "id");
        auto objects = action->value.FindMember("objects");
        if (objects != action->value.MemberEnd() && objects->value.IsArray()) {
            for (const auto& object : objects->value.GetArray()) {
                if (!object.IsObject())
                    continue;
                // Any other bubble_rule, or none, leaves the flag false.
                task.objects.push_back(
                    {intOf(object, "object_id"), intOf(object, "category_id"), textOf(object, "bubble_rule") == "all"});
            }
        }
        // A task without a list of objects is kept too, but roomOffers answers false for it,
        // having no rule to try.
        byId[task.taskId] = std::move(task);
    }
    std::vector<TaskRule> rules;
    for (auto& [id, task] : byId)
        rules.push_back(std::move(task));
    return rules;
}

bool roomOffers(const TaskRule& task, const std::vector<KessaHouse::Protocol_FurnitureItem>& items,
                const DecorationLookup& facts, bool visited)
{
    return std::any_of(task.objects.begin(), task.objects.end(), [&](const TaskObjectRule& rule) {
        return objectMatches(task.taskId, rule, items, facts, visited);
    });
}

} // namespace server
