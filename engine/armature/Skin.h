// A picture shown on a bone: a sprite from a sprite frame or from an image file.
#pragma once

#include "engine/sprite/Sprite.h"

namespace engine::armature {

class Skin : public Sprite {
public:
    static Skin* create(const std::string& file);
    static Skin* createWithSpriteFrameName(const std::string& name);
    // A frame of that name when the frame cache has one, else the file.
    static Skin* createWithName(const std::string& name);
};

} // namespace engine::armature
