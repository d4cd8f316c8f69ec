// A tileset of a map: one image cut into tiles, or one image per tile.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/tmx/TMXProperties.h"

#include <cstdint>
#include <map>
#include <string>

namespace engine {

// Flags a map file stores in the top bits of a tile id.
inline constexpr uint32_t kTMXTileHorizontalFlag = 0x80000000u;
inline constexpr uint32_t kTMXTileVerticalFlag = 0x40000000u;
inline constexpr uint32_t kTMXTileDiagonalFlag = 0x20000000u;
inline constexpr uint32_t kTMXFlipFlags =
    kTMXTileHorizontalFlag | kTMXTileVerticalFlag | kTMXTileDiagonalFlag;

struct TMXTileImage {
    std::string source; // full path
    Size size;          // pixels
};

class TMXTilesetInfo : public Ref {
public:
    static TMXTilesetInfo* create();
    bool init() { return true; }

    std::string name;
    uint32_t firstGid = 0;
    Size tileSize;    // pixels of one tile in the image (the whole image for a single-tile set)
    int spacing = 0;  // pixels between tiles
    int margin = 0;   // pixels around the tiles
    Vec2 tileOffset;  // pixels, y down as in the file
    // One image cut into tiles...
    std::string sourceImage; // full path, "" for a set of single images
    Size imageSize;          // pixels; zero when not given (taken from the texture when drawn)
    // ...or one image per tile, by the tile's id inside the set.
    std::map<uint32_t, TMXTileImage> tileImages;
    std::map<uint32_t, TMXProperties> tileProperties;

    // The tile's rectangle in the set's image (pixels from the top-left) for an image of
    // `imagePixels`; flags are ignored.
    Rect getRectForGID(uint32_t gid, const Size& imagePixels) const;
    Rect getRectForGID(uint32_t gid) const { return getRectForGID(gid, imageSize); }
};

} // namespace engine
