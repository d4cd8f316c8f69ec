// Naming, lookup and release of sprite frames.
#include "engine/sprite/SpriteFrameCache.h"

namespace engine {

// Keeps one shared map from names to frames, each entry holding a reference to its frame. Lookups
// return a bare pointer, so a caller that needs the frame beyond the life of its entry must retain
// it.
SpriteFrameCache& SpriteFrameCache::getInstance()
{
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame) return;
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture* texture)
{
    for (auto it = frames_.begin(); it != frames_.end();) {
        // Erasing invalidates the current iterator, so the loop steps here, through erase's return
        // value or std::next.
        it = it->second->getTexture() == texture ? frames_.erase(it) : std::next(it);
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the map's own reference.
        it = it->second->getReferenceCount() == 1 ? frames_.erase(it) : std::next(it);
    }
}

void SpriteFrameCache::removeSpriteFrames()
{
    frames_.clear();
}

} // namespace engine
