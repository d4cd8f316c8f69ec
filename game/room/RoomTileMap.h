// The room's tile map: the engine's map node under the room's own name.
#pragma once

#include "engine/tmx/TMXTiledMap.h"

#include <string>

class RoomTileMap : public engine::TMXTiledMap {
public:
    // Null when the file cannot be loaded.
    static RoomTileMap* create(const std::string& file);
};
