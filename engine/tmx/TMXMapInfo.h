// A map file read into plain data: size, orientation, tilesets, layers, object groups.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/tmx/TMXLayerInfo.h"
#include "engine/tmx/TMXObjectGroup.h"
#include "engine/tmx/TMXProperties.h"
#include "engine/tmx/TMXTilesetInfo.h"

#include <string>
#include <vector>

namespace engine {

enum class TMXOrientation { Orthogonal, Isometric };

class TMXMapInfo : public Ref {
public:
    // nullptr, with a log line saying why, when the file is missing or malformed: unknown
    // orientation, a layer whose data is not width × height tiles, a tile no tileset holds,
    // a tileset file that cannot be read.
    static TMXMapInfo* create(const std::string& file);
    // The same from text; image and tileset paths are relative to resourcePath.
    static TMXMapInfo* createWithXML(const std::string& xml, const std::string& resourcePath);
    bool init() { return true; }

    // The tileset holding gid (flags ignored): the one with the largest first gid not above it.
    TMXTilesetInfo* tilesetForGID(uint32_t gid) const;
    TMXLayerInfo* getLayerInfo(const std::string& name) const;

    TMXOrientation orientation = TMXOrientation::Orthogonal;
    Size mapSize;  // tiles
    Size tileSize; // pixels
    std::vector<RefPtr<TMXTilesetInfo>> tilesets;
    std::vector<RefPtr<TMXLayerInfo>> layers;
    std::vector<RefPtr<TMXObjectGroup>> objectGroups;
    TMXProperties properties;
    std::string resourcePath;

private:
    void parse(const std::string& xml); // throws TMXFormatError
};

} // namespace engine
