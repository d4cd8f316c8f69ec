// Sprite frames by name: atlas entries and frames added in code.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/sprite/SpriteFrame.h"

#include <map>
#include <string>

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Keeps `frame` under `name`, replacing a frame of that name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

    void removeSpriteFrameByName(const std::string& name);
    // Drops every frame cut from `texture`.
    void removeSpriteFramesFromTexture(Texture* texture);
    // Drops every frame held by nothing but the cache.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    std::size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
};

} // namespace engine
