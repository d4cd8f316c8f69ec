// A plain full-window container that screens and panels derive from.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

// Content size = window size; like scenes, a layer is placed by its bottom-left corner
// (ignores its anchor for position) while scaling and rotating about its centre.
class Layer : public Node {
public:
    Layer() = default;
    static Layer* create();
    bool init() override;
};

} // namespace engine
