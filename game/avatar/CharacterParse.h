// Readers of the avatar's content files: the head-image table, display files and suit lists.
#pragma once

#include "game/avatar/FineryItem.h"

#include <map>
#include <string>
#include <vector>

namespace CharacterParse {

// Name ("face" or an expression) → bone → image file name inside a face item's folder.
using HeadMap = std::map<std::string, std::map<std::string, std::string>>;

// "expression.json"; empty (with one log line) when it is missing or broken.
HeadMap loadFace();
HeadMap loadFace(const std::string& path);
// An item's display file: its bones in "keys" order, each with its display record. Keys
// whose value is not a usable record are skipped with a log line naming the file and bone.
FineryItem::Displays loadDisplays(const std::string& path);
// A suit's member IDs in put-on order ("parts"); entries that are not integers are skipped.
std::vector<int> loadSuitList(const std::string& path);

} // namespace CharacterParse
