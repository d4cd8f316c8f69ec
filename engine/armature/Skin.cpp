// Skins resolved from the sprite-frame cache or the file system.
#include "engine/armature/Skin.h"

#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace engine::armature {

namespace {
// Builds skins for the three factories. A name is tried as a sprite frame first and as an image
// file second, and each new skin then passes through one helper that hands it to the autorelease
// pool or deletes it when its init failed.
Skin* finish(Skin* skin, bool ok)
{
    if (!ok) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}
} // namespace

Skin* Skin::create(const std::string& file)
{
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    auto* skin = new Skin();
    // An unresolved name is still passed on as given, so init decides.
    return finish(skin, skin->initWithFile(full.empty() ? file : full));
}

Skin* Skin::createWithSpriteFrameName(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) return nullptr;
    auto* skin = new Skin();
    return finish(skin, skin->initWithSpriteFrame(frame));
}

Skin* Skin::createWithName(const std::string& name)
{
    if (Skin* skin = createWithSpriteFrameName(name)) return skin;
    return create(name);
}

} // namespace engine::armature
