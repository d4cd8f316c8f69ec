// The room content the server seeds from and serves: the fresh lists zipped with addresses
// under the server's base address, the starter room and the suits.
#pragma once

#include "game/protocol/messages/KessaHouseRecords.h"
#include "server/ServerConfig.h"
#include "server/TaskRules.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace server {

struct ServedList {
    std::string name;     // "category" or "material"
    uint32_t version = 0;
    std::string fileName; // of the zip inside the lists directory
    std::string url;      // where clients fetch it
};

// A clothing item or face part of the catalogue, as far as the role checks need it.
struct Wearable {
    int32_t category = 0;
    int sexCode = 3;     // 1 male, 2 female, 3 both (from the ID's second digit)
    bool reward = false; // mask bit 1: worn only once won
};

class ContentLibrary {
public:
    // Reads the content directory and writes the list zips into <data dir>/lists. Missing or
    // broken content is logged and leaves the parts it affects empty.
    explicit ContentLibrary(const ServerConfig& config);

    const std::vector<ServedList>& lists() const { return _lists; }
    const std::vector<KessaHouse::Protocol_FurnitureItem>& starterRoom() const { return _starterRoom; }
    const std::vector<std::vector<KessaHouse::Protocol_FurnitureItem>>& suits() const { return _suits; }
    std::string servedDir() const { return _contentDir + "/served"; }
    // The decorations of the catalogue (empty when the content has no material list).
    bool isDecoration(int32_t id) const { return _decorations.count(id) > 0; }
    bool hasCatalogue() const { return !_decorations.empty(); }
    // Clothing and face parts of the packaged and the served lists; nullptr for an unknown ID.
    const Wearable* clothing(int32_t id) const;
    const Wearable* facePart(int32_t id) const;
    bool hasClothing() const { return !_clothing.empty(); }
    // Category and task bubble of a decoration (zeros for one the catalogue does not hold).
    DecorationFacts decorationFacts(int32_t id) const;
    // The task scripts' placement rules from the plain "Task.json", in ID order.
    const std::vector<TaskRule>& tasks() const { return _tasks; }
    // The room map's size in tiles: every item lies on one of its W × H cells.
    int mapWidth() const { return _mapWidth; }
    int mapHeight() const { return _mapHeight; }
    std::string listsDir() const { return _listsDir; }

private:
    void buildLists(const std::string& baseUrl);
    void readRooms();
    void readMapSize();
    void readWearables(const std::string& listText);

    std::string _contentDir;
    std::string _listsDir;
    std::vector<ServedList> _lists;
    std::vector<KessaHouse::Protocol_FurnitureItem> _starterRoom;
    std::vector<std::vector<KessaHouse::Protocol_FurnitureItem>> _suits;
    std::set<int32_t> _decorations;
    std::map<int32_t, Wearable> _clothing;
    std::map<int32_t, Wearable> _faceParts;
    std::map<int32_t, DecorationFacts> _facts;
    std::vector<TaskRule> _tasks;
    int _mapWidth = 0;
    int _mapHeight = 0;
};

// A room item list in the content form ([{"id", "rotation", "position": {"x", "y", "z"}}…],
// z in hundredths of a tile) as furniture records; instance numbers count per item ID.
// The sex code of a clothing or face ID, as the game reads it: 1 male, 2 female, 3 both.
int sexCodeOfId(int64_t id);

std::vector<KessaHouse::Protocol_FurnitureItem> furnitureFromContent(const std::string& json,
                                                                     const char* pointer);

} // namespace server
