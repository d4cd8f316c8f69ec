// The data of one tile layer: its size, tile ids, opacity, visibility and offset.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/tmx/TMXProperties.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class TMXLayerInfo : public Ref {
public:
    static TMXLayerInfo* create();
    bool init() { return true; }

    std::string name;
    Size layerSize;              // tiles (W, H)
    std::vector<uint32_t> tiles; // W × H ids, row after row, flip flags included; 0 = empty
    bool visible = true;
    uint8_t opacity = 255;
    // In tiles along the map's axes: (1, 0) moves the layer one tile along tile x.
    Vec2 offset;
    TMXProperties properties;
};

} // namespace engine
