// The room's tile map.
#include "game/room/RoomTileMap.h"

// Loads a map file into an autoreleased map, deleting it when loading fails.
RoomTileMap* RoomTileMap::create(const std::string& file)
{
    auto* map = new RoomTileMap();
    if (map->initWithTMXFile(file)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}
