// Where the task scripts of "Task.json" put their bubbles, as the server needs it to tell
// which tasks a room can offer.
#pragma once

#include "game/protocol/messages/KessaHouseRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace server {

// The avatar of the room's owner stands for this object ID.
inline constexpr int32_t kOwnerObjectId = 1;

struct TaskObjectRule {
    int32_t objectId = 0;
    int32_t categoryId = 0;
    bool all = false; // "all": every matching item; "one": a single one
};

struct TaskRule {
    int32_t taskId = 0;
    std::vector<TaskObjectRule> objects;
};

// What the rules look up of a decoration.
struct DecorationFacts {
    int32_t category = 0;
    int32_t bubbleId = 0; // the task its bubble belongs to, 0 for none
};

using DecorationLookup = std::function<DecorationFacts(int32_t itemId)>;

// The tasks of a "Task.json" document in ID order; a later duplicate ID replaces the earlier
// one, entries that are not objects or carry no script are skipped. Empty for a document that
// is not an object.
std::vector<TaskRule> readTaskRules(const std::string& json);

// Whether a room with `items` gives `task` at least one bubble: the game places one on every
// item of the object's ID ("all"), or of its category ("all" without an ID), on an item whose
// bubble belongs to the task ("one" with a category), or on the owner's avatar, which only
// stands in a room the player visits ("one" with ID 1).
bool roomOffers(const TaskRule& task, const std::vector<KessaHouse::Protocol_FurnitureItem>& items,
                const DecorationLookup& facts, bool visited);

} // namespace server
