// Reading the task scripts out of a parsed "Task.json".
#pragma once

#include "engine/base/RefPtr.h"
#include "game/scenes/TaskModel.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <unordered_map>

using TaskTable = std::unordered_map<uint16_t, engine::RefPtr<TaskModel>>;

// The tasks of the document's "task" array. A document that is not an object gives an empty
// table; entries that are not objects are skipped; a later duplicate ID replaces the earlier
// one. Missing or mistyped fields take their empty value, and a negative "times" counts as 0.
TaskTable parseTaskTable(const rapidjson::Value& document);
