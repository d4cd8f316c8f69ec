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

    std::string _contentDir;
    std::string _listsDir;
    std::vector<ServedList> _lists;
    std::vector<KessaHouse::Protocol_FurnitureItem> _starterRoom;
    std::vector<std::vector<KessaHouse::Protocol_FurnitureItem>> _suits;
    std::set<int32_t> _decorations;
    std::map<int32_t, DecorationFacts> _facts;
    std::vector<TaskRule> _tasks;
    int _mapWidth = 0;
    int _mapHeight = 0;
};

// A room item list in the content form ([{"id", "rotation", "position": {"x", "y", "z"}}…],
// z in hundredths of a tile) as furniture records; instance numbers count per item ID.
std::vector<KessaHouse::Protocol_FurnitureItem> furnitureFromContent(const std::string& json,
                                                                     const char* pointer);

} // namespace server
