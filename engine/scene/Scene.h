// The root of a screen's node tree; what the director runs.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

// Fills the window: content size = window size, placed by its bottom-left corner.
class Scene : public Node {
public:
    Scene() = default;
    static Scene* create();
    bool init() override;
};

} // namespace engine
